// The sounds a menu plays (the "Misc" options "Item hover sound", "Item click
// sound" and "Popup open sound"): the file each names is copied into the
// site, so only a sound may go there. A document from a stranger must not put
// the user's own files (keys, mail, anything readable) on the web.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generator/OutputContext.h"
#include "generator/SiteFiles.h"

struct MenuSettings;

namespace OutputCreator {

// WAV, MP3, MIDI, Ogg, AIFF, AU, FLAC, WebM, M4A and AAC, by their first
// bytes and a sound's extension.
extern const SiteFileKind kSoundFile;

// A hover or click sound is short; a file above this is no menu's sound, and
// every visitor of the site would load it.
constexpr std::uint64_t kMaxSoundBytes = 16u << 20;

// The sound format the bytes begin with ("WAV", "MP3", "MIDI", "Ogg", "AIFF",
// "AU", "FLAC", "WebM", "M4A", "AAC"); empty when they begin with none.
std::string_view SoundFormat(std::string_view bytes);

// Whether `name` ends in an extension that web servers give a sound's type
// (".wav", ".mp3", ".mid", ".ogg", ...; letter case ignored). The copy keeps
// the source's extension, so a sound named ".html" would be served as a page.
bool HasSoundExtension(const std::string& name);

// Registers the file a sound option names for the copy into the site and
// returns its output name. The copy (CopyReferencedFiles) then takes it only
// when ReadSoundFile accepts it.
std::string AddMenuSound(OutputContext& context, const std::string& option, const std::string& path);

// Reads the file a sound option names and checks it is a sound: a name with
// a sound's extension, a regular file (no link, FIFO or device is followed
// or opened) of at most kMaxSoundBytes, and a sound's content. Returns the
// reason it is refused, empty when `bytes` holds the sound.
std::string ReadSoundFile(const std::string& path, std::string& bytes);

// The three options, in the order of their sound elements "sndMnu1" to
// "sndMnu3": the option's name and its value.
struct MenuSound {
  const char* option;
  const std::string* path;
};
void GetMenuSounds(const MenuSettings& s, MenuSound (&sounds)[3]);

}  // namespace OutputCreator
