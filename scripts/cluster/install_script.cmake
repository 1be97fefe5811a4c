# Run by `cmake --install`: the cluster script into the program folder, naming it.
set(folder "${CMAKE_INSTALL_PREFIX}/lib/framepress")
file(READ "${FP_CLUSTER_SCRIPT}" text)
string(REPLACE "@FP_SCRIPT_PROGRAM_FOLDER@" "${folder}" text "${text}")
set(target "$ENV{DESTDIR}${folder}/convert-item.sh")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${text}")
file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
