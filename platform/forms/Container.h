#pragma once
#include <QWidget>

namespace platform::forms {

class Form;

// The unit in which a container places its controls.
enum class ScaleMode { Twips, Pixels };

inline constexpr double kTwipsPerPixel = 15.0;

// Converts between a container's unit and screen pixels.
int ToPixels(double value, ScaleMode mode);
double FromPixels(double pixels, ScaleMode mode);

// Something that holds controls: a window, or a frame inside one.
class Container {
public:
    virtual ~Container() = default;
    virtual QWidget* ContainerWidget() const = 0;
    virtual ScaleMode InnerScale() const = 0;
    virtual Form& OwnerForm() = 0;
};

}  // namespace platform::forms
