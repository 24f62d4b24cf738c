#!/usr/bin/env bash
# Fails unless every DLL the given Windows executables import is one of Windows' own: an API set
# or a DLL that Wine ships as part of the system. A mingw runtime or Qt DLL would not be there.
set -euo pipefail
system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
status=0
for exe in "$@"; do
  mapfile -t imports < <(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}')
  if ((${#imports[@]} == 0)); then
    echo "$exe: no imports found" >&2
    status=1
  fi
  for dll in "${imports[@]}"; do
    if [[ "$dll" != api-ms-win-* && ! -f "$system_dlls/$dll" ]]; then
      echo "$exe imports $dll, which is not a Windows system DLL" >&2
      status=1
    fi
  done
done
exit $status
