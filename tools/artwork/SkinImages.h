#pragma once

#include "Canvas.h"

namespace artwork {

// The installer skin's pictures; each function fills a canvas of the size its file is shown at.
void DrawTitleLogo(const CCanvas& canvas);   // img/left_log.png 108 x 32
void DrawProductLogo(const CCanvas& canvas); // img/logo.png 311 x 52
void DrawMinimizeNormal(const CCanvas& canvas);
void DrawMinimizeHot(const CCanvas& canvas);
void DrawCloseNormal(const CCanvas& canvas);
void DrawCloseHot(const CCanvas& canvas);
void DrawPrimaryNormal(const CCanvas& canvas); // img/button_*.png 168 x 46
void DrawPrimaryHover(const CCanvas& canvas);
void DrawPrimaryPressed(const CCanvas& canvas);
void DrawPrimaryDisabled(const CCanvas& canvas);
void DrawBoxChecked(const CCanvas& canvas); // 14 x 14
void DrawBoxUnchecked(const CCanvas& canvas);
void DrawFoldClosed(const CCanvas& canvas); // points along the reading direction
void DrawFoldClosedRtl(const CCanvas& canvas);
void DrawFoldOpen(const CCanvas& canvas);
void DrawSecondaryNormal(const CCanvas& canvas); // img/browse-*.png and img/hide-*.png 90 x 32
void DrawSecondaryHot(const CCanvas& canvas);
void DrawProgressFill(const CCanvas& canvas); // 254 x 99, squeezed into a 6-pixel bar
void DrawProgressTrack(const CCanvas& canvas);
// The program icon of a branded setup program: the emblem alone, 256 x 256.
void DrawAppIcon(const CCanvas& canvas);

} // namespace artwork
