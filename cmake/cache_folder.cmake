# tessaloon_cache_folder(VAR ENV_NAME FOLDER): the folder a tools/ script fills outside the checkout,
# $ENV_NAME where set, else FOLDER under $XDG_CACHE_HOME/tessaloon (default ~/.cache/tessaloon).
function(tessaloon_cache_folder var env_name folder)
  if(DEFINED ENV{${env_name}})
    set(${var} "$ENV{${env_name}}" PARENT_SCOPE)
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(${var} "$ENV{XDG_CACHE_HOME}/tessaloon/${folder}" PARENT_SCOPE)
  else()
    set(${var} "$ENV{HOME}/.cache/tessaloon/${folder}" PARENT_SCOPE)
  endif()
endfunction()
