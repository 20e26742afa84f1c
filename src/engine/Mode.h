#pragma once

// The universe's mode, the program's Orlo: cyclic, where the edges wrap
// around (a torus), or open, where the outermost cells are a dead frame drawn
// red. Plain C++ on its own, so that the pattern formats can name it too.

namespace universe {

enum class Mode { Cyclic, Open };

}  // namespace universe
