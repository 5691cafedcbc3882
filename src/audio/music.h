// The one way music is read for a player, the demo's soundtrack and a patch's ogg statement alike:
// an OGG Vorbis file decoded whole, checked once for what the player can play.
#pragma once

#include <memory>
#include <string>

#include "audio/oggbuffer.h"

namespace audio {

// Decodes the music of `path`. The player hands out the file's frames at the engine's rate,
// whatever the file's own, and reads one or two channels: music at another rate, or with more
// channels, would play at the wrong speed or lose some, and is refused. Throws AudioError naming
// the file: not a regular file (a pipe would make opening wait for a writer, a device never end),
// no readable Vorbis stream, or a rate or channel count the player cannot play.
std::unique_ptr<OGGBuffer> loadMusic(const std::string& path);

}  // namespace audio
