#include "Legibility.h"

#include <QPalette>
#include <cmath>

namespace {

// A light grey, the button face of Qt's own light palette.
const QColor LightFace(239, 239, 239);
const QColor LiveBlue(0, 0, 255);
constexpr double TextContrast = 4.5;

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor &color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor legibleOn(const QColor &background, const QColor &preferred, double minimum)
{
    if (contrastRatio(background, preferred) >= minimum)
        return preferred;
    const QColor black(0, 0, 0), white(255, 255, 255);
    return contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
}

QColor lightButtonFace(const QPalette &palette)
{
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    return contrastRatio(face, LiveBlue) >= TextContrast ? face : LightFace;
}

QColor lightFace() { return LightFace; }
