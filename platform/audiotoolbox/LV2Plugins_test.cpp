/*
 * Checks what a host sees in the component registry as the set of LV2 plug-ins changes. Each test
 * fills a folder of its own with linked bundles or small written plug-ins and then rescans, since
 * folder changes reach the registry through a scan. The registry is shared by the whole process,
 * so every test begins with a rescan of its own instead of relying on what another left behind.
 */
#include "platform/audiotoolbox/LV2Plugins.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/audiotoolbox/AULV2AudioUnit.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/LV2TestFolder.hpp"

namespace {
const char* kOverdrive = "http://drobilla.net/plugins/mda/Overdrive";
const char* kJX10 = "http://drobilla.net/plugins/mda/JX10";
const char* kTranspose = "http://gareus.org/oss/lv2/midifilter#miditranspose";

AudioComponent findByName(const std::string& name) {
    // Zero in the type and subtype matches anything, so the walk visits the components of this one
    // manufacturer.
    const AudioComponentDescription any{0, 0, kAudioUnitManufacturer_LV2, 0, 0};
    for (AudioComponent c = AudioComponentFindNext(nullptr, &any); c; c = AudioComponentFindNext(c, &any)) {
        std::string n;
        AudioComponentCopyName(c, &n);
        if (n == name) return c;
    }
    return nullptr;
}
}  // namespace

TEST(LV2Plugins, ListsPluginsByKindUnderStableUniqueDescriptions) {
    LV2TestFolder folder;
    for (const char* bundle : {"core.lv2", "mda.lv2", "midifilter.lv2"}) folder.link(bundle);
    LV2PluginsRescan();
    const auto fresh = LV2Scan::make();  // a second reading, as a later run of the program would make
    struct Case {
        const char* uri;
        OSType type;
        const char* name;
    };
    for (const Case& c : {Case{kOverdrive, kAudioUnitType_Effect, "David Robillard: MDA Overdrive"},
                          Case{kJX10, kAudioUnitType_MusicDevice, "David Robillard: MDA JX10"},
                          Case{kTranspose, kAudioUnitType_MIDIProcessor, "Robin Gareus: MIDI Chromatic Transpose"}}) {
        SCOPED_TRACE(c.uri);
        AudioComponent component = findByName(c.name);
        ASSERT_NE(component, nullptr);
        AudioComponentDescription desc;
        AudioComponentGetDescription(component, &desc);
        EXPECT_EQ(desc.componentType, c.type);
        ASSERT_NE(fresh->find(c.uri), nullptr);
        // Two separate readings must agree, hashed subtype included, or a stored description would
        // not find its plug-in in a later run.
        EXPECT_EQ(fresh->find(c.uri)->description, desc);
        // The full description must lead back to this very component.
        EXPECT_EQ(AudioComponentFindNext(nullptr, &desc), component);
    }
    std::set<std::pair<OSType, OSType>> seen;
    // The insertion fails on a repeated pair of type and subtype, which would make two plug-ins
    // indistinguishable in a search.
    for (const auto& p : fresh->plugins())
        EXPECT_TRUE(seen.insert({p.description.componentType, p.description.componentSubType}).second) << p.uri;
    // Keeps the loop above from passing on an empty or nearly empty list.
    EXPECT_GT(seen.size(), 30u);
}

TEST(LV2Plugins, LeavesOutPluginsNeedingWhatTheHostLacksWithOneLineEach) {
    LV2TestFolder folder;
    // One plug-in for each reason to be left out: a required feature that the host lacks, and a
    // port of an unsupported kind that is not marked optional.
    folder.writeMonoPlugin("needy", "lv2:requiredFeature <http://example.org/brindle/feature> ;");
    folder.writeMonoPlugin("cv", "lv2:port [ a lv2:CVPort, lv2:InputPort ; lv2:index 2 ; lv2:symbol \"cv\" ; lv2:name \"CV\" ] ;");
    folder.writeMonoPlugin("plain");
    // The capture must exist before the rescan: the line for a URI is logged once per process, so
    // it could not be caught later.
    OSLogCapture capture;
    LV2PluginsRescan();
    for (const char* uri : {"needy", "cv"}) {
        const std::string full = std::string("http://example.org/brindle/") + uri;
        std::size_t lines = 0;
        // The space after the URI keeps it from matching a longer URI that starts the same way.
        for (const auto& m : capture.messages()) lines += m.find(full + " ") != std::string::npos;
        EXPECT_EQ(lines, 1u) << uri;
        EXPECT_EQ(findByName(uri), nullptr) << uri;
    }
    // Shows that the folder was really read, so the absence of the other two means something.
    EXPECT_NE(findByName("plain"), nullptr);
}

TEST(LV2Plugins, RescanPostsTheChangeAndSilencesUnitsWhosePluginLeft) {
    LV2TestFolder folder;
    folder.link("mda.lv2");
    // This rescan sets the starting point before the observers exist, so its own changes are not
    // counted.
    LV2PluginsRescan();
    int changes = 0;
    const void* invalidated = nullptr;
    auto& center = NSNotificationCenter::defaultCenter();
    auto changeToken = center.addObserver(kAudioComponentRegistrationsChangedNotification, nullptr,
                                          [&](const NSNotification&) { ++changes; });
    auto invalidToken = center.addObserver(kAudioComponentInstanceInvalidationNotification, nullptr,
                                           [&](const NSNotification& n) { invalidated = n.object; });
    // The folder is unchanged, so there must be neither a reported change nor a notification.
    EXPECT_FALSE(LV2PluginsRescan());
    EXPECT_EQ(changes, 0);

    folder.link("midifilter.lv2");
    EXPECT_TRUE(LV2PluginsRescan());
    EXPECT_EQ(changes, 1);
    EXPECT_NE(findByName("Robin Gareus: MIDI Chromatic Transpose"), nullptr);

    AudioComponent overdrive = findByName("David Robillard: MDA Overdrive");
    ASSERT_NE(overdrive, nullptr);
    AudioComponentDescription desc;
    AudioComponentGetDescription(overdrive, &desc);
    auto unit = std::dynamic_pointer_cast<AULV2AudioUnit>(AUAudioUnit::instantiate(desc));
    ASSERT_NE(unit, nullptr);
    // The unit is still held here, and with it the scan it was made from.
    folder.unlink("mda.lv2");
    EXPECT_TRUE(LV2PluginsRescan());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(invalidated, unit.get());
    EXPECT_TRUE(unit->isInvalidated());
    EXPECT_EQ(findByName("David Robillard: MDA Overdrive"), nullptr);
    EXPECT_THROW(AUAudioUnit::instantiate(desc), NSError);

    // The unit outlives its plug-in's listing and renders silence.
    unit->allocateRenderResources();
    // The output starts at 0.5 and the pull block supplies 0.5 as well, so both an untouched
    // buffer and passed-through input would fail the check for zeros.
    std::vector<float> data(2 * 64, 0.5f);
    auto out = AudioBufferListCreate(2);
    // Each channel has its own half of the data: samples 0 to 63 and 64 to 127.
    for (int c = 0; c < 2; ++c) out->mBuffers[c] = {1, 64 * sizeof(float), data.data() + 64 * c};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n, NSInteger,
                                     AudioBufferList* in) {
        for (UInt32 c = 0; c < in->mNumberBuffers; ++c)
            std::fill_n(AudioBufferListChannel(in, c), n, 0.5f);
        return noErr;
    };
    EXPECT_EQ(unit->renderBlock()(&flags, &ts, 64, 0, out.get(), pull), noErr);
    for (float v : data) ASSERT_EQ(v, 0.0f);

    folder.link("mda.lv2");
    EXPECT_TRUE(LV2PluginsRescan());
    // The returning plug-in gets the same component handle as before, so a handle kept by a host
    // works again.
    EXPECT_EQ(AudioComponentFindNext(nullptr, &desc), overdrive);
    // The observers capture local variables by reference, so they must be removed before the test
    // returns.
    center.removeObserver(changeToken);
    center.removeObserver(invalidToken);
}
