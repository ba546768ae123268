/*
 * Shows the system's current MIDI endpoints as text rows under a fixed note. One vector of strings
 * feeds the table: reloadPorts() rebuilds it, and the data source reads it by reference. The view
 * must be loaded before the source is attached, and the source attached before the first reload.
 */
#include "platform/uikit/CABTMIDICentralViewController.hpp"

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/coremidi/CoreMIDI.hpp"

namespace {
constexpr const char* kCell = "BTMIDIPortCell";
constexpr CGFloat kNoteHeight = 84;

// Prefers the display name and falls back to the plain name when that property fails or is empty.
// If neither can be read, the result is an empty string.
std::string endpointName(MIDIEndpointRef endpoint) {
    std::string name;
    if (MIDIObjectGetStringProperty(endpoint, kMIDIPropertyDisplayName, &name) != noErr || name.empty())
        MIDIObjectGetStringProperty(endpoint, kMIDIPropertyName, &name);
    return name;
}
}  // namespace

class CABTMIDICentralViewController::Source : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Keeps a reference, not a copy, so rebuilt rows need no handing over. The vector must
    // therefore outlive this object.
    explicit Source(const std::vector<std::string>& rows) : rows_(rows) {}
    long numberOfRowsInSection(UITableView&, long) override { return static_cast<long>(rows_.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& view, IndexPath path) override {
        auto cell = view.dequeueReusableCell(kCell, path);
        // at() throws for a row outside the vector, so the table has to be reloaded whenever the
        // rows change.
        cell->textLabel()->setText(rows_.at(std::size_t(path.row())));
        cell->setSelectionStyle(UITableViewCellSelectionStyle::none);
        return cell;
    }

private:
    const std::vector<std::string>& rows_;
};

CABTMIDICentralViewController::CABTMIDICentralViewController(UITableViewStyle style) : style_(style) {}
// The nib name and bundle are ignored, as loadView() builds the view in code.
CABTMIDICentralViewController::CABTMIDICentralViewController(const std::optional<std::string>&, const NSBundle*) {}
CABTMIDICentralViewController::CABTMIDICentralViewController(const NSCoder& coder) : UIViewController(coder) {}
CABTMIDICentralViewController::~CABTMIDICentralViewController() = default;

void CABTMIDICentralViewController::reloadPorts() {
    rows_.clear();
    for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i)
        if (const MIDIEndpointRef e = MIDIGetSource(i)) rows_.push_back("Source: " + endpointName(e));
    for (ItemCount i = 0, n = MIDIGetNumberOfDestinations(); i < n; ++i)
        if (const MIDIEndpointRef e = MIDIGetDestination(i)) rows_.push_back("Destination: " + endpointName(e));
    // The placeholder keeps the list from being blank, so rows() is never empty after a reload.
    if (rows_.empty()) rows_.push_back("No MIDI ports");
    // The table does not exist until loadView() has run; before that, only the rows are refreshed.
    if (table_) table_->reloadData();
}

void CABTMIDICentralViewController::loadView() {
    auto root = std::make_shared<UIView>(CGRect{0, 0, 320, 480});
    root->setBackgroundColor(UIColor(1, 1, 1, 1));
    note_ = std::make_shared<UILabel>();
    note_->setText(pairingNote);
    note_->setNumberOfLines(0);
    note_->setFont(UIFont::systemFont(13));
    note_->setTextColor(UIColor(0.35, 0.35, 0.35, 1));
    root->addSubview(note_);
    table_ = std::make_shared<UITableView>();
    // cellForRowAt() dequeues by this identifier, so registration and lookup share kCell.
    table_->registerCell(kCell, [] { return std::make_shared<UITableViewCell>(UITableViewCellStyle::defaultStyle, kCell); });
    root->addSubview(table_);
    setView(root);
}

void CABTMIDICentralViewController::viewDidLoad() {
    setTitle("Bluetooth MIDI");
    source_ = std::make_shared<Source>(rows_);
    table_->dataSource = source_;
    table_->delegate = source_;
    reloadPorts();
}

void CABTMIDICentralViewController::viewWillAppear(bool) { reloadPorts(); }

void CABTMIDICentralViewController::viewDidLayoutSubviews() {
    const CGRect b = view()->bounds();
    // In the initial 320 by 480 view the note gets 296 by 76 and the table starts at y 84 with
    // height 396. The clamps keep very small bounds from giving negative sizes.
    note_->setFrame({b.minX() + 12, b.minY() + 4, std::max<CGFloat>(0, b.width() - 24), kNoteHeight - 8});
    table_->setFrame({b.minX(), b.minY() + kNoteHeight, b.width(), std::max<CGFloat>(0, b.height() - kNoteHeight)});
}
