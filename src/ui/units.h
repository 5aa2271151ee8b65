// The unit families the runtime registers before the first window loads.
#pragma once
#include "ui/element.h"

#include <QCursor>
#include <QPixmap>

#include <optional>

namespace ui {

void register_basic_units();
void register_tab_and_menu_units();
void register_editor_unit();
void register_drop_unit();
void register_view_units();    // tree box, report list, grid
void register_media_units();   // picture, animation, drawing board, toolbar, file dialog
void register_builtin_units(); // all of them, once

// The multi-line edit box (unit_edit.cpp), made by the `edit` type's factory.
std::unique_ptr<Element> make_multiline_edit(const ElementSpec& spec, QWidget* parent);

// A picture file's bytes (png, jpeg, bmp, ico, cur, gif) as a pixmap; null when undecodable.
QPixmap picture_pixmap(const ByteSet& bytes);
// A pointer from a .cur file (with its hot spot) or any picture (hot spot in the middle);
// nothing when undecodable.
std::optional<QCursor> picture_cursor(const ByteSet& bytes);

// Marks a change the program makes to a unit whose events tell of the user's changes only: the
// unit's flag is set while the guard lives (nesting allowed).
class Quiet {
  public:
    explicit Quiet(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Quiet() { flag_ = was_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

  private:
    bool& flag_;
    bool was_;
};

} // namespace ui
