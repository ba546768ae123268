#pragma once
// A view size a host offers for a unit's interface.
class AUAudioUnitViewConfiguration {
public:
    AUAudioUnitViewConfiguration(double width, double height, bool hostHasController)
        : width_(width), height_(height), hostHasController_(hostHasController) {}
    double width() const { return width_; }
    double height() const { return height_; }
    bool hostHasController() const { return hostHasController_; }

private:
    double width_, height_;
    bool hostHasController_;
};
