// The version of this build and the commit it was built from, for -version and the release
// archive's name; generated at build time from git (cmake/version.cmake).
#pragma once

extern const char* const QL_VERSION;  // `git describe --always --dirty`, e.g. "v1.0-3-gbd2b85c"
extern const char* const QL_COMMIT;   // the full commit hash; "unknown" outside git
