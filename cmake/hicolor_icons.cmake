# cmake -DCONVERT=... -DICO=... -DOUT=... -DNAME=... -DSIZES=16,24 -P hicolor_icons.cmake
# Writes OUT/<size>x<size>/apps/NAME.png from the frame of ICO of that size; a size the file
# lacks is an error.
execute_process(COMMAND ${CONVERT} ${ICO} -format "%p %w\n" info:
                OUTPUT_VARIABLE frames COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" frames "${frames}")
string(REPLACE "," ";" SIZES "${SIZES}")
foreach(size ${SIZES})
  set(index "")
  foreach(frame ${frames})
    if(frame MATCHES "^([0-9]+) ${size}$")
      set(index ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(index STREQUAL "")
    message(FATAL_ERROR "${ICO} has no ${size} x ${size} image")
  endif()
  set(folder ${OUT}/${size}x${size}/apps)
  file(MAKE_DIRECTORY ${folder})
  # -strip leaves out the time stamps, so the same icon gives the same files.
  execute_process(COMMAND ${CONVERT} ${ICO}[${index}] -strip PNG32:${folder}/${NAME}.png
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
