# Copies the files of SOURCE into TARGET that TARGET does not have yet, so that what the office changed in the
# program folder (the document templates edited in the designer) is never overwritten by a new build.
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(f IN LISTS files)
  if(NOT EXISTS ${TARGET}/${f})
    get_filename_component(dir ${TARGET}/${f} DIRECTORY)
    file(COPY ${SOURCE}/${f} DESTINATION ${dir})
  endif()
endforeach()
