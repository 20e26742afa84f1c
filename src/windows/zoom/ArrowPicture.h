#pragma once

#include <QImage>

// The pictures of the four shift arrows of the zoom window: 32 x 32 pixels in
// 16 colours, a raised grey button with the outline of a triangle on its face.
enum class ArrowDirection { Up, Down, Left, Right };

QImage arrowPicture(ArrowDirection direction);
