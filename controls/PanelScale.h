#pragma once

// How far a dot panel may be enlarged. Kept apart from the painter so that the command line can
// check a --scale without the GUI library the painter needs.
namespace PanelScale {

// Scale 1 draws each dot 3 x 3 pixels.
inline constexpr int kMax = 8;

} // namespace PanelScale
