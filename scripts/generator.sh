# Sourced by the build scripts. generator_args DIR prints "-G Ninja" where
# Ninja is installed and DIR is not already set up with another generator
# (CMake refuses to switch one); the compiler cache is set up by CMake itself.
generator_args() {
  local cache="$1/CMakeCache.txt"
  if [ -f "$cache" ]; then
    return 0
  fi
  if command -v ninja >/dev/null 2>&1; then
    echo "-G Ninja"
  fi
}
