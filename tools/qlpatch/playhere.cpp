// -play in the qlpatch-play program, which has the live player built in.
#include "play.h"

namespace qlpatch {

int playLive(const PlayOptions& options, char**) { return play(options); }

}  // namespace qlpatch
