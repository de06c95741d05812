# SPDX-License-Identifier: ISC
#
# Run by cpack before it makes the package. Folders and programs become
# 0755 and other files 0644, whatever the umask that cpack's staging
# folders were made under; the manual page is gzipped at the best
# compression, with no name or time stamp in the header, so that the
# package builds the same each time.
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*.1")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
