#include "generator/MenuSounds.h"

#include <cstring>

#include "document/MenuSettings.h"

namespace OutputCreator {
namespace {

bool SoundMagicAt(std::string_view bytes, std::size_t offset, const char* magic) {
  const std::size_t n = std::strlen(magic);
  return bytes.size() >= offset + n && bytes.compare(offset, n, magic) == 0;
}

unsigned char SoundByte(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// An MPEG audio frame header: 11 sync bits, a layer, a bit rate and a
// sampling rate that are not the reserved values.
bool IsMpegFrame(std::string_view b) {
  if (b.size() < 4 || SoundByte(b, 0) != 0xFF || (SoundByte(b, 1) & 0xE0) != 0xE0) return false;
  const unsigned version = (SoundByte(b, 1) >> 3) & 3;
  const unsigned layer = (SoundByte(b, 1) >> 1) & 3;
  const unsigned bitRate = SoundByte(b, 2) >> 4;
  const unsigned rate = (SoundByte(b, 2) >> 2) & 3;
  return version != 1 && layer != 0 && bitRate != 15 && rate != 3;
}

// An AAC stream in ADTS frames: 12 sync bits, layer 0, a valid rate index.
bool IsAdtsFrame(std::string_view b) {
  return b.size() >= 7 && SoundByte(b, 0) == 0xFF && (SoundByte(b, 1) & 0xF6) == 0xF0 && ((SoundByte(b, 2) >> 2) & 0xF) < 13;
}

const char* const kSoundExtensions[] = {".wav", ".wave", ".mp3", ".mid", ".midi", ".rmi", ".kar", ".ogg", ".oga",
                                        ".opus", ".spx", ".aif", ".aiff", ".aifc", ".au", ".snd", ".flac", ".webm",
                                        ".weba", ".m4a", ".mp4", ".aac", nullptr};

}  // namespace

std::string_view SoundFormat(std::string_view b) {
  if (SoundMagicAt(b, 0, "RIFF") && SoundMagicAt(b, 8, "WAVE")) return "WAV";
  if (SoundMagicAt(b, 0, "RIFF") && SoundMagicAt(b, 8, "RMID")) return "MIDI";
  if (SoundMagicAt(b, 0, "MThd")) return "MIDI";
  if (SoundMagicAt(b, 0, "ID3") || IsMpegFrame(b)) return "MP3";
  if (SoundMagicAt(b, 0, "OggS")) return "Ogg";
  if (SoundMagicAt(b, 0, "FORM") && (SoundMagicAt(b, 8, "AIFF") || SoundMagicAt(b, 8, "AIFC"))) return "AIFF";
  if (SoundMagicAt(b, 0, ".snd")) return "AU";
  if (SoundMagicAt(b, 0, "fLaC")) return "FLAC";
  if (SoundMagicAt(b, 0, "\x1A\x45\xDF\xA3")) return "WebM";
  if (SoundMagicAt(b, 4, "ftyp")) return "M4A";
  if (IsAdtsFrame(b)) return "AAC";
  return std::string_view();
}

const SiteFileKind kSoundFile = {"sound", kSoundExtensions, ".wav, .mp3, .mid, .ogg, ...",
                                 "WAV, MP3, MIDI, Ogg, AIFF, AU, FLAC, WebM or M4A", kMaxSoundBytes, SoundFormat};

bool HasSoundExtension(const std::string& name) { return HasExtensionOf(kSoundFile, name); }

std::string AddMenuSound(OutputContext& context, const std::string& option, const std::string& path) {
  return AddSiteFile(context, kSoundFile, option, path);
}

std::string ReadSoundFile(const std::string& path, std::string& bytes) { return ReadSiteFile(kSoundFile, path, bytes); }

void GetMenuSounds(const MenuSettings& s, MenuSound (&sounds)[3]) {
  sounds[0] = {"Item hover sound", &s.hoverSound};
  sounds[1] = {"Item click sound", &s.clickSound};
  sounds[2] = {"Popup open sound", &s.popupOpenSound};
}

}  // namespace OutputCreator
