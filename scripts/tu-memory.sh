#!/bin/sh
# Compiler launcher that records each translation unit's peak memory and time.
# Configure with -DCMAKE_CXX_COMPILER_LAUNCHER=/path/to/tu-memory.sh and set
# TU_MEMORY_LOG (default: tu-memory.log in the build directory).
log=${TU_MEMORY_LOG:-$PWD/tu-memory.log}
out=
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done
exec /usr/bin/time -f "%M KB %e s $out" -a -o "$log" "$@"
