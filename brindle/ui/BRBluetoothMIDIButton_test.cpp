/*
 * Taps the Bluetooth button through a UITestDriver and checks where the pop-over is anchored, the
 * case in which nothing may appear, and the Done button. The fixture puts one button straight into
 * a 1024 by 768 root view, and the tests look at the result through shown() and picker(), which
 * ask the driver afresh on each call. MIDIServer is one shared instance, reset around each test so
 * that a source added in one does not reach the next.
 */
#include "brindle/ui/BRBluetoothMIDIButton.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/coremidi/MIDIServer.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UINavigationController.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"

namespace {
class BluetoothButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        MIDIServer::shared().setSystemBridgeEnabled(false);
        MIDIServer::shared().reset();
        root = std::make_shared<UIViewController>();
        root->view()->setFrame({0, 0, 1024, 768});
        button = std::make_shared<BRBluetoothMIDIButton>(CGRect{900, 20, 80, 40});
        button->setTitle("BT MIDI");
        root->view()->addSubview(button);
        driver.show(root);
    }
    void TearDown() override { MIDIServer::shared().reset(); }
    std::shared_ptr<UINavigationController> shown() const {
        return std::dynamic_pointer_cast<UINavigationController>(driver.presented());
    }
    // Null both when nothing is presented and when the top controller has another type, so one
    // ASSERT_TRUE covers both.
    std::shared_ptr<BRBTMIDICentralViewController> picker() const {
        auto n = shown();
        return n ? std::dynamic_pointer_cast<BRBTMIDICentralViewController>(n->topViewController()) : nullptr;
    }
    UITestDriver driver{{1024, 768}};
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<BRBluetoothMIDIButton> button;
};
}  // namespace

TEST_F(BluetoothButtonTest, ThePickerPointsAtTheButtonOrSitsCentred) {
    driver.tap(button);
    ASSERT_TRUE(picker());
    auto popover = shown()->popoverPresentationController();
    EXPECT_EQ(popover->permittedArrowDirections(), UIPopoverArrowDirection::any);
    // The button is a direct child of the root view, so its frame (900, 20, 80, 40) is already in
    // the source view's coordinates.
    EXPECT_EQ(popover->sourceRect(), button->frame());
    EXPECT_EQ(popover->sourceView(), root->view());
    EXPECT_NE(popover->arrowDirection(), UIPopoverArrowDirection::unknown);
    EXPECT_EQ(picker()->uiViewController, root);
    root->dismiss(false);

    button->anchorPicker(root->view());
    driver.tap(button);
    ASSERT_TRUE(picker());
    popover = shown()->popoverPresentationController();
    EXPECT_EQ(unsigned(popover->permittedArrowDirections()), 0u);
    // Half of 1024 and half of 768, with no size of its own.
    EXPECT_EQ(popover->sourceRect(), (CGRect{512, 384, 0, 0}));
    EXPECT_EQ(popover->arrowDirection(), UIPopoverArrowDirection::unknown);
    // A null target converts to window coordinates, so the panel's middle can be compared with the
    // window's.
    const CGRect panel = shown()->view()->convertTo(shown()->view()->bounds(), nullptr);
    EXPECT_NEAR(panel.midX(), 512, 1);
    EXPECT_NEAR(panel.midY(), 384, 1);
}

TEST_F(BluetoothButtonTest, NestedDeeperNothingIsPresented) {
    auto box = std::make_shared<UIView>(CGRect{100, 100, 300, 300});
    root->view()->addSubview(box);
    // Moving the button into box makes box its next responder in place of the root controller, so
    // no presenter is found.
    box->addSubview(button);
    button->setFrame({10, 10, 80, 40});
    driver.pump();
    driver.tap(button);
    EXPECT_FALSE(driver.presented());
}

TEST_F(BluetoothButtonTest, DoneDismissesAndTheNextTapShowsAFreshList) {
    driver.tap(button);
    auto first = picker();
    ASSERT_TRUE(first);
    const auto done = shown()->navigationBar()->rightItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "Done");
    EXPECT_EQ(first->noteLabel()->text(), CABTMIDICentralViewController::pairingNote);
    driver.tap(shown()->navigationBar()->rightButton);
    EXPECT_FALSE(driver.presented());

    // Added after the first picker has closed; the second tap must give a new object that lists
    // it.
    MIDIServer::shared().addSource("BLE Keys");
    driver.tap(button);
    auto second = picker();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    const auto& rows = second->rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Source: BLE Keys"), rows.end());
    EXPECT_EQ(second->tableView()->numberOfRows(0), static_cast<long>(rows.size()));
    if (const char* dir = std::getenv("TESSALINE_SCREENSHOTS")) driver.screenshot(std::string(dir) + "/BluetoothPicker.png");
}
