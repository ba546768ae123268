#pragma once
// The Bluetooth-MIDI picker. Here Bluetooth MIDI devices are paired with the desktop's own tools:
// BlueZ makes a paired device an ALSA sequencer port, and the MIDI server lists it like any other
// port. So the picker lists the MIDI sources and destinations the system offers now, under one
// line that says where paired devices appear; pairing itself stays the system's.
// Decided here: the list is read when the view loads and again each time it will appear; rows are
// "Source: <name>" then "Destination: <name>", or one "No MIDI ports" row.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UITableView.hpp"
#include "platform/uikit/UIViewController.hpp"

class NSBundle;

enum class UITableViewStyle : int { plain = 0, grouped = 1, insetGrouped = 2 };

class CABTMIDICentralViewController : public UIViewController {
public:
    static constexpr const char* pairingNote =
        "Bluetooth MIDI devices paired with the system (BlueZ makes them ALSA sequencer ports) appear "
        "here as MIDI sources and destinations.";

    explicit CABTMIDICentralViewController(UITableViewStyle style = UITableViewStyle::plain);
    CABTMIDICentralViewController(const std::optional<std::string>& nibName, const NSBundle* bundle);
    explicit CABTMIDICentralViewController(const NSCoder& coder);
    ~CABTMIDICentralViewController() override;

    UITableViewStyle tableViewStyle() const { return style_; }
    std::shared_ptr<UITableView> tableView() const { return table_; }
    std::shared_ptr<UILabel> noteLabel() const { return note_; }
    // The rows as shown.
    const std::vector<std::string>& rows() const { return rows_; }
    void reloadPorts();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    class Source;
    UITableViewStyle style_ = UITableViewStyle::plain;
    std::vector<std::string> rows_;
    std::shared_ptr<UITableView> table_;
    std::shared_ptr<UILabel> note_;
    std::shared_ptr<Source> source_;
};
