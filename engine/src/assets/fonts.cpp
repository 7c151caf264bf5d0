// SPDX-License-Identifier: Zlib
// Fonts: a face name plus bold / italic is resolved to a file by fontconfig (which maps "Times",
// "Arial" and the like onto installed metric-compatible faces) and opened by SDL_ttf at the
// requested pixel height. Records are cached by every parameter. Where no font can be found at
// all, the built-in bitmap font stands in, so that text still shows. The browser build has no
// fontconfig: there the faces are files laid beside the program's data (kFontFolder), a serif
// and a sans, each regular and bold, chosen by the name asked for.
#include "assets/builtin_font.h"
#include "assets/caches.h"
#include "report/report.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <map>
#include <sys/stat.h>
#include <tuple>

namespace engine3d {

namespace {

struct Resolved {
  std::string path;
  int index = 0;
  bool bold = false, italic = false;  // what the chosen face already is
};

#ifdef __EMSCRIPTEN__
// The folder of the faces in the browser's file system; ENGINE3D_FONTS names another.
constexpr const char* kFontFolder = "/fonts";
constexpr const char* kFontsFrom = "the font folder";

bool resolve(const std::string& family, bool bold, bool, Resolved& out) {
  std::string name;
  for (char c : family) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kSerif[] = {"times", "times new roman", "georgia", "serif", "liberation serif",
                                       "dejavu serif", "nimbus roman", "palatino", "garamond", "cambria"};
  bool serif = false;
  for (const char* s : kSerif) serif = serif || name == s;
  const char* dir = std::getenv("ENGINE3D_FONTS");
  out.path = std::string(dir && *dir ? dir : kFontFolder) + "/Liberation" + (serif ? "Serif" : "Sans") +
             (bold ? "-Bold" : "-Regular") + ".ttf";
  out.index = 0;
  out.bold = bold;
  out.italic = false;  // italics are slanted by SDL_ttf
  struct stat st {};
  return ::stat(out.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
#else
constexpr const char* kFontsFrom = "fontconfig";

bool resolve(const std::string& family, bool bold, bool italic, Resolved& out) {
  if (!FcInit()) return false;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    out.path = reinterpret_cast<const char*>(file);
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    out.index = index;
    out.bold = weight >= FC_WEIGHT_DEMIBOLD;
    out.italic = slant != FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return ok;
}
#endif

// The built-in font at about `height` pixels; said once, since every text would otherwise say it.
TTF_Font* openBuiltin(int height) {
  static bool told = false;
  if (!told) {
    reportf("engine3d: no font found through %s; text uses the built-in bitmap font", kFontsFrom);
    told = true;
  }
  const std::string& bdf = builtinFontBdf(builtinFontScale(height));
  SDL_RWops* rw = SDL_RWFromConstMem(bdf.data(), static_cast<int>(bdf.size()));
  return rw ? TTF_OpenFontRW(rw, 1, 0) : nullptr;
}

}  // namespace

namespace {
std::shared_ptr<FontRec> openFontRec(const std::string& name, int height, bool bold, bool italic, bool underline) {
  auto& fonts = assetCaches().fonts;
  const FontKey key{name, height, bold, italic, underline};
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;

  if (!TTF_WasInit() && TTF_Init() != 0) {
    reportf("engine3d: cannot load font %s: %s", name.c_str(), TTF_GetError());
    return nullptr;
  }
  if (height <= 0) {
    reportf("engine3d: cannot load font %s at height %d", name.c_str(), height);
    return nullptr;
  }
  Resolved r;
  TTF_Font* ttf = nullptr;
  if (resolve(name.empty() || name == "default" ? std::string("sans-serif") : name, bold, italic, r)) {
    ttf = TTF_OpenFontIndex(r.path.c_str(), height, r.index);
    if (!ttf) reportf("engine3d: cannot load font %s (%s): %s", name.c_str(), r.path.c_str(), TTF_GetError());
  }
  if (!ttf) {
    r = Resolved{};
    r.path = "(built-in)";
    ttf = openBuiltin(height);
    if (!ttf) {
      reportf("engine3d: cannot load font %s: %s", name.c_str(), TTF_GetError());
      return nullptr;
    }
  }
  // Styles the chosen face lacks are synthesised.
  int style = TTF_STYLE_NORMAL;
  if (bold && !r.bold) style |= TTF_STYLE_BOLD;
  if (italic && !r.italic) style |= TTF_STYLE_ITALIC;
  if (underline) style |= TTF_STYLE_UNDERLINE;
  TTF_SetFontStyle(ttf, style);

  FontRec* raw = new (std::nothrow) FontRec;
  if (!raw) {
    TTF_CloseFont(ttf);
    throw std::bad_alloc();
  }
  std::shared_ptr<FontRec> rec(raw, [](FontRec* f) {
    if (f->ttf && TTF_WasInit()) TTF_CloseFont(f->ttf);
    delete f;
  });
  rec->name = name;
  rec->path = r.path;
  rec->height = height;
  rec->bold = bold;
  rec->italic = italic;
  rec->underline = underline;
  rec->ttf = ttf;
  fonts.emplace(key, rec);
  return rec;
}
}  // namespace

std::shared_ptr<FontRec> loadFontRec(const std::string& name, int height, bool bold, bool italic, bool underline) {
  try {
    return openFontRec(name, height, bold, italic, underline);
  } catch (const std::bad_alloc&) {
    reportf("engine3d: cannot load font %s: not enough memory", name.c_str());
  }
  return nullptr;
}

// The font text uses before any engSetFont: the system's sans face at 16 pixels.
std::shared_ptr<FontRec> defaultFont() {
  return loadFontRec("default", 16, false, false, false);
}

void warmUpFonts() {
  Resolved r;
  resolve("sans-serif", false, false, r);
}

bool measureText(const FontRec& font, const std::string& utf8, int& w, int& h) {
  w = h = 0;
  if (!font.ttf) return false;
  if (utf8.empty()) {
    h = TTF_FontHeight(font.ttf);
    return true;
  }
  return TTF_SizeUTF8(font.ttf, utf8.c_str(), &w, &h) == 0;
}

int fontLineHeight(const FontRec& font) { return font.ttf ? TTF_FontHeight(font.ttf) : 0; }

}  // namespace engine3d
