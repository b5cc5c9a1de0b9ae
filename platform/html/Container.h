// The engine's side of litehtml: fonts and text through pango, borders,
// backgrounds and images through cairo, style sheets and images fetched
// through the page (host first, then the file). Every callback catches what
// it throws, since litehtml does not expect exceptions.
#pragma once

#include <litehtml/litehtml.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/html/Events.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace platform::html {

class Page;

class Container : public litehtml::document_container {
 public:
  explicit Container(Page& page);
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // Forgets the style sheets and images of the previous page.
  void FlushCaches();
  void SetViewSize(int width, int height);

  // The engine's own controls, painted over the document.
  void DrawProgress(cairo_t* cr, const Rect& box, double fraction);
  void DrawPlainText(cairo_t* cr, const Rect& box, const std::string& text);

  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr hFont) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
  void set_cursor(const litehtml::tchar_t* cursor) override;
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

 private:
  struct Font;
  struct Clip {
    litehtml::position box;
    litehtml::border_radiuses radius;
    bool validX;
    bool validY;
  };
  struct SurfaceFree {
    void operator()(cairo_surface_t* s) const;
  };
  using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;
  struct Size {
    int width = 0;
    int height = 0;
  };
  // A picture's size in the page's pixels (its pixels over its density).
  static Size LogicalSize(cairo_surface_t* image);

  std::string Resolve(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;
  cairo_surface_t* Image(const std::string& url);
  void ApplyClips(cairo_t* cr) const;

  Page& page_;
  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
  // Widths of the texts measured, by font and text, and the measures of the
  // fonts made, by font: the font map and the context stay the same for the
  // container's life. The widths are dropped when there are this many.
  static constexpr std::size_t kMaxTextWidths = 16384;
  std::unordered_map<std::string, int> textWidths_;
  std::unordered_map<std::string, litehtml::font_metrics> fontMetrics_;
  std::map<std::string, SurfacePtr> images_;
  std::map<std::string, std::string> styleSheets_;
  std::vector<Clip> clips_;
  std::string cursor_;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
};

}  // namespace platform::html
