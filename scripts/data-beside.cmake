# Puts the data folder beside the program: cmake -DSOURCE=dir -DTARGET=dir -DCOPY=ON|OFF -P this.
# By default TARGET becomes a symbolic link to SOURCE, so that the program (and its F5) reads the
# very files a maker edits; with COPY=ON it becomes a copy of its own, as a tree to install or
# ship needs. Either replaces what the other mode left there.
if(COPY)
  if(IS_SYMLINK "${TARGET}")
    file(REMOVE "${TARGET}")
  endif()
  file(COPY "${SOURCE}/" DESTINATION "${TARGET}")
  return()
endif()
if(IS_SYMLINK "${TARGET}")
  file(READ_SYMLINK "${TARGET}" current)
  if(current STREQUAL SOURCE)
    return()
  endif()
  file(REMOVE "${TARGET}")
elseif(EXISTS "${TARGET}")
  # A copy an earlier build made.
  file(REMOVE_RECURSE "${TARGET}")
endif()
file(CREATE_LINK "${SOURCE}" "${TARGET}" SYMBOLIC)
