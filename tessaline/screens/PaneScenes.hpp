#pragma once
// Builds a parameter pane's layout in code: controls in the cells of a grid of 7 columns and 3
// rows, each with its caption, inside margins the pane's constraints set. Also the storyboard
// "Panes" that holds the panes' scenes.
#include <memory>
#include <string>
#include <utility>

#include "platform/uikit/UIViewController.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/screens/PaneLayout.hpp"

class PaneBuilder {
public:
    static constexpr int kColumns = 7, kRows = 3;
    PaneBuilder(UIViewController& controller, bool phone);

    template <class K>
    std::shared_ptr<K> knob(const std::string& caption, int column, int row) {
        auto k = K::create({});
        k->imageBundle = PaneStyle::imageBundle();
        k->setTotalFrames(kKnobStripFrames);
        placeWithCaption(k, caption, column, row, knobSide());
        return k;
    }
    // A knob in the left (half 0) or right half of a cell.
    std::shared_ptr<ImageKnob> smallKnob(const std::string& caption, int column, int row, int half);
    std::shared_ptr<ToggleSwitchTessaline> toggle(const std::string& caption, int column, int row);
    std::shared_ptr<ParameterTextButton> textButton(const std::string& caption, int column, int row, int span = 1);
    // A plain view over `columns` × `rows` cells.
    std::shared_ptr<UIView> area(int column, int row, int columns, int rows);
    std::shared_ptr<UILabel> headsUp();
    // Installs the grid between the margins; the margin constraints.
    std::pair<std::shared_ptr<NSLayoutConstraint>, std::shared_ptr<NSLayoutConstraint>> finish(CGFloat margin = 30);

    CGRect cell(int column, int row, int columns = 1, int rows = 1) const;

private:
    CGFloat knobSide() const { return phone_ ? 64 : 90; }
    void placeWithCaption(const std::shared_ptr<UIView>& v, const std::string& caption, CGRect cell, CGFloat side,
                          CGFloat height = 0);
    void placeWithCaption(const std::shared_ptr<UIView>& v, const std::string& caption, int column, int row,
                          CGFloat side, CGFloat height = 0) {
        placeWithCaption(v, caption, cell(column, row), side, height);
    }
    UIViewController& controller_;
    bool phone_;
    std::shared_ptr<PaneGridView> grid_;
};

// The storyboard "Panes": "MainPanel", "MainPanelPhone", "MorePanel", "MorePanelPhone" and
// "SoundPicker".
// Registered once; later calls do nothing.
void registerPaneStoryboard();
// The pad or phone scene of a pane: "MainPanel" or "MorePanel" with "Phone" on a phone.
std::string paneSceneIdentifier(const std::string& base);
