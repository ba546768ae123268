#pragma once
// The layer sound picker: the sound names in a scrolling grid, the layer's current sound
// selected and centred when it shows, every pick reported to the owner; it stays open until
// "Done" or a tap beside the panel.
// Decided here: the scene "SoundPicker" is built in code and covers the screen (a dimmed
// background around a framed panel).
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionView.hpp"
#include "platform/uikit/UIViewController.hpp"

struct UIStoryboardScene;

class PCMControllerDelegate {
public:
    virtual ~PCMControllerDelegate() = default;
    virtual void soundSelected(int layer, const std::string& name) = 0;
};

class PCMController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    PCMController() = default;
    explicit PCMController(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene scene();
    static constexpr const char* cellIdentifier = "collectionViewCell";

    std::weak_ptr<UICollectionView> collectionView;
    std::weak_ptr<UIView> containerView;
    std::weak_ptr<UIView> backgroundView;
    std::string selectedSound;
    int layer = 1;
    // Weak: the presenting pane holds the picker while it shows.
    std::weak_ptr<PCMControllerDelegate> delegate;
    std::vector<std::string> sfzNames;

    void donePressed();
    void handleTap();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    long numberOfItemsInSection(UICollectionView& view, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAt(UICollectionView& view, IndexPath path) override;
    void didSelectItemAt(UICollectionView& view, IndexPath path) override;
};
