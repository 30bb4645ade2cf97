// The graphics surface in character cells: each cell two stacked pixels of
// the surface shrunk so that no lit pixel is lost (an upper half block in
// the upper pixel's colour over the lower one's), and the texts on the
// surface as real characters in their colours, placed by the rule of
// picture_texts.hpp over the picture's colour there.
#pragma once

#include "devices/sinks/terminal/surface_view.hpp"
#include "devices/sinks/terminal/terminal_frame.hpp"

namespace symulacje {

// The cells a picture is made of.
struct PictureCells {
  int columns = TerminalFrame::kColumns;
  int rows = TerminalFrame::kRows;
  // Half blocks can be shown; else each cell is one pixel, a blank in its
  // colour.
  bool half_blocks = true;
  // Colours 8 to 15 show as backgrounds (not on the Linux console).
  bool bright_backgrounds = true;
};

// The largest whole multiple of 80x25 cells that fits a terminal, so that
// a larger terminal shows more of the surface's detail; at most 8 times,
// where a column is one pixel of the surface.
PictureCells picture_cells_for(int terminal_columns, int terminal_rows);

// The surface as a frame of those cells, the cursor hidden. A text's
// background is the colour most of the picture has in its cell (other than
// the text's own colour), or its own for a console cell.
TerminalFrame picture_frame(const SurfaceView& surface, const PictureCells& cells);

}  // namespace symulacje
