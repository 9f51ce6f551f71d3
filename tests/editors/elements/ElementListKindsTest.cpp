// The three element-list members side by side: the row keys each control's edit writes into the
// selected rows (and what the other rows keep), a new element given the same keys by the controls
// as by its stored defaults, the defaults shown in every control, a row shown without being written
// back, and the lifetime mode that an endless lifetime leaves without effect.

#include "editors/elements/MEFListDataSource.h"
#include "editors/elements/RDKListDataSource.h"
#include "editors/elements/SSSListDataSource.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/editors/RecordingDesignerServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace tp {
namespace {

// Without properties the child has no stored element dictionary, so its row is made from the
// controls. With an entry under the member's key the row starts from that entry.
TreeNode::Ptr elementChild(const QString& name, const Dictionary& properties = Dictionary())
{
    auto data = SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 1);
    data->setProperties(properties);
    return SimpleTreeNode::create(data);
}

// The keys whose values differ between two rows, in key order.
QStringList keysChanged(const Dictionary& before, const Dictionary& after)
{
    // Collects the keys of both rows, so a key that was added or removed counts as a change as
    // well as one with a new value.
    QStringList keys = after.keys();
    for (const QString& key : before.keys())
        if (!keys.contains(key))
            keys << key;
    // Sorting makes the result independent of the dictionaries' own key order, so the expected
    // lists in the tests must be alphabetical.
    keys.sort();
    QStringList changed;
    for (const QString& key : keys)
        if (before.value(key) != after.value(key))
            changed << key;
    return changed;
}

// Each member, and how the designer fills it and shows its defaults.
struct ListMember {
    const char* name;
    // Points at a pane owned by the fixture.
    ElementListFrame* list;
    // Hides the one difference between the fills: the field's takes an extra grid dictionary,
    // which is left empty here.
    std::function<void(const TreeNode::List&)> fill;
    std::function<void()> showDefaults;
};

class ElementListKinds : public ::testing::Test {
protected:
    // The defaults must be in the controls before a fill, because rows of children without a
    // dictionary are read from them.
    ElementListKinds()
    {
        dots.setDefaultRDKStimuliGUI(60.0f);
        field.setDefaultStimuliGUI(60.0f);
        shapes.setDefaultStimuliGUI(60.0f);
    }

    // Three children without stored dictionaries: their rows take the controls.
    void fillThree()
    {
        for (const ListMember& member : members)
            member.fill({elementChild("a"), elementChild("b"), elementChild("c")});
    }

    // Declaration order matters: the panes take a reference to the designer, and the table below
    // takes the panes' addresses, so each must be constructed after what it uses.
    test::RecordingDesignerServices designer;
    RDKListDataSource dots{designer};
    MEFListDataSource field{designer};
    SSSListDataSource shapes{designer};
    const ListMember members[3] = {
        {"dots", &dots, [this](const TreeNode::List& c) { dots.FillTableWithElementsEvents(c, 60.0f, 0.0f); },
         [this] { dots.setDefaultRDKStimuliGUI(60.0f); }},
        {"field", &field,
         [this](const TreeNode::List& c) { field.FillTableWithElementsEvents(c, Dictionary(), 60.0f, 0.0f); },
         [this] { field.setDefaultStimuliGUI(60.0f); }},
        {"shapes", &shapes, [this](const TreeNode::List& c) { shapes.FillTableWithElementsEvents(c, 60.0f, 0.0f); },
         [this] { shapes.setDefaultStimuliGUI(60.0f); }},
    };
};

TEST_F(ElementListKinds, EachEditWritesItsKeysIntoTheSelectedRowsOnly)
{
    // One edit and its expected effect. Leaving otherKeys out means that the unselected row must
    // not change at all.
    struct Case {
        const char* edit;
        ElementListFrame& list;
        std::function<void()> change;
        QStringList selectedKeys;  // changed in each selected row
        std::pair<const char*, const char*> written;
        QStringList otherKeys = {};  // changed in the row left out
    };
    // Each change sets a control first and then calls the update that reads it. One edit may write
    // several keys: choosing "Radial" also moves CoherentDirection to "Outward", since a direction
    // has to fit its motion type.
    const Case cases[] = {
        {"dots: motion type", dots, [&] { dots.updateMotionType("Radial"); }, {"CoherentDirection", "MotionType"},
         {"CoherentDirection", "Outward"}},
        {"dots: typed count", dots,
         [&] {
             dots.keyField("DotsNumber").text = "80";
             dots.updateKey("DotsNumber");
         },
         {"DotsNumber"}, {"DotsNumber", "80"}},
        {"dots: stepped coherence", dots,
         [&] {
             // Passing true makes updateKey take the stepper's value instead of the typed text, so
             // 70 ends up in the row as "70".
             dots.keyField("CoherenceLevel").stepper = 70;
             dots.updateKey("CoherenceLevel", true);
         },
         {"CoherenceLevel"}, {"CoherenceLevel", "70"}},
        {"dots: hole past the zone", dots,
         [&] {
             // The hole cannot be larger than the zone: 9 is cut back to the zone's size, and the
             // row receives that size's text, "5.".
             dots.zoneHoleSize.text = "9";
             dots.updateKey("ZoneHoleSize");
         },
         {"ZoneHoleSize"}, {"ZoneHoleSize", "5."}},
        {"dots: dynamic mode", dots,
         [&] {
             dots.dynamicModeTitle = "Sync Dyn";
             dots.updateKey("DynamicMode");
         },
         {"DynamicMode"}, {"DynamicMode", "Sync Dyn"}},
        // The three shares start at a third each: with two typed at 50 they are normalised, and the
        // numbers follow from the grid's 100 places.
        {"field: typed share", field,
         [&] {
             // The sum is about 50 + 33 + 50 = 133, and 50 / 133 gives "38 %". The unselected
             // share shrinks with it, which is why this case also lists keys for the other row.
             field.percentElements.text = "50";
             field.updateKey("PercentElements");
         },
         {"NbElements", "PercentElements"}, {"PercentElements", "38 %"}, {"NbElements", "PercentElements"}},
        {"field: stepped position jitter", field,
         [&] {
             field.keyField("SpatialJitter").stepper = 0.5;
             field.updateKey("SpatialJitter", true);
         },
         {"SpatialJitter"}, {"SpatialJitter", "0.5"}},
        {"field: Glass structure", field,
         [&] {
             field.keyField("GlassStructure").text = "Radial";
             field.updateKey("GlassStructure");
         },
         {"GlassStructure"}, {"GlassStructure", "Radial"}},
        {"shapes: stepped count", shapes,
         [&] {
             shapes.nbElements.stepper = 12;
             shapes.updateKey("NbElements", true);
         },
         {"NbElements"}, {"NbElements", "12"}},
        {"shapes: rotation", shapes,
         [&] {
             // Text that is not a number is stored as typed.
             shapes.keyField("CoherentRotation").text = "{k}";
             shapes.updateKey("CoherentRotation");
         },
         {"CoherentRotation"}, {"CoherentRotation", "{k}"}},
        {"shapes: orientation jitter type", shapes,
         [&] {
             shapes.keyField("OrientationJitterType").text = "Gaussian";
             shapes.updateKey("OrientationJitterType");
         },
         {"OrientationJitterType"}, {"OrientationJitterType", "Gaussian"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // New rows for each case keep edits from piling up. The controls may still hold values
        // from earlier cases, so the checks compare with the rows just before the edit and not
        // with the defaults.
        fillThree();
        // Row 1 lies between the selected rows and shows whether an edit spreads beyond the
        // selection.
        c.list.setSelection({0, 2}, 2);
        // This has to be the deep copy. rows() gives the live table, and a comparison with itself
        // would never show a change.
        const Array before = c.list.getElementsList();
        c.change();
        const Array& after = c.list.rows();
        EXPECT_EQ(keysChanged(before.at(0).toDictionary(), after.at(0).toDictionary()), c.selectedKeys);
        EXPECT_EQ(keysChanged(before.at(2).toDictionary(), after.at(2).toDictionary()), c.selectedKeys);
        EXPECT_EQ(keysChanged(before.at(1).toDictionary(), after.at(1).toDictionary()), c.otherKeys);
        EXPECT_EQ(after.at(2).toDictionary().stringValue(QLatin1String(c.written.first)), c.written.second);
    }
}

TEST_F(ElementListKinds, ANewElementTakesTheSameKeysFromTheControlsAsFromItsStoredDefaults)
{
    for (const ListMember& member : members) {
        SCOPED_TRACE(member.name);
        const char* key = elementListTraits(member.list->kind()).key;
        // The first child has an empty dictionary, which setDefaultStimuli completes. The second
        // has none and takes the controls. The two paths must give the same keys and values, or a
        // new element would differ from a stored one.
        member.fill({elementChild("stored", Dictionary{{key, Dictionary()}}), elementChild("new")});
        // The next lines read rows 0 and 1, so the test stops here if either is absent.
        ASSERT_EQ(member.list->rows().count(), 2);
        Dictionary stored = member.list->rows().at(0).toDictionary().deepMutableCopy();
        Dictionary made = member.list->rows().at(1).toDictionary().deepMutableCopy();
        // The names differ by construction, so they are removed from the copies before the rows
        // are compared.
        stored.remove("StimulusName");
        made.remove("StimulusName");
        EXPECT_EQ(made, stored);
    }
}

TEST_F(ElementListKinds, TheDefaultsAreShownInEveryControl)
{
    for (const ListMember& member : members) {
        SCOPED_TRACE(member.name);
        // A row whose every text differs from its default, shown first.
        Dictionary odd;
        // Starting from an empty dictionary gives the member's full set of keys. Each text then
        // becomes its key in brackets, for example "[ZoneSize]", which no default equals.
        member.list->setDefaultStimuli(odd);
        for (const QString& key : odd.keys())
            odd.setValue(key, QStringLiteral("[%1]").arg(key));
        // This value is a dictionary and not a text, so it is replaced by one with unusual
        // contents that keeps the shape.
        odd.setValue("DistributionCoordinates",
                     Dictionary{{"PositionCoordinates", "Polar"}, {"PositionXR", "[R]"}, {"PositionYTheta", "[T]"}});
        // The odd row must be shown before the defaults: a control that the defaults fail to reset
        // still holds its bracketed text and breaks the comparison below.
        member.list->showRow(odd);
        member.showDefaults();

        Dictionary shown;
        member.list->getStimuliGUI(shown);
        Dictionary defaults;
        member.list->setDefaultStimuli(defaults);
        // Equality works in both directions, so a key missing from the controls fails the test
        // just as a wrong value does.
        EXPECT_EQ(shown, defaults);
    }
}

TEST_F(ElementListKinds, ARowShownWritesNothingIntoTheSelectedRows)
{
    for (const ListMember& member : members) {
        SCOPED_TRACE(member.name);
        const char* key = elementListTraits(member.list->kind()).key;
        // The rows differ in position and zone size. If showing one wrote the controls back, the
        // -3 or the 2 of the left row could turn up in the right one.
        member.fill({elementChild("left", Dictionary{{key, Dictionary{{"PositionXR", "-3"}, {"ZoneSize", "2"}}}}),
                     elementChild("right", Dictionary{{key, Dictionary{{"PositionXR", "3"}, {"ZoneSize", "4"}}}})});
        // Taken after the fill, so the keys that the fill adds are already part of the comparison.
        const Array before = member.list->getElementsList();
        member.list->tableViewAction({0}, 0);
        // With both rows selected, a write caused by showing row 1 would reach row 0 too.
        member.list->tableViewAction({0, 1}, 1);
        EXPECT_EQ(member.list->rows(), before);
    }
}

TEST_F(ElementListKinds, AnEndlessLifetimeDisablesTheLifetimeMode)
{
    struct Case {
        const char* lifetime;
        bool locked;
        bool modeEnabled;
    };
    // Three spellings count as endless. The text "[L]" is not one of them and keeps the mode
    // enabled, since its value is not known here. The last case has a finite lifetime, so only the
    // lock can disable the mode.
    const Case cases[] = {{"infinity", false, false}, {"INF", false, false}, {"∞", false, false},
                          {"0.5", false, true},       {"[L]", false, true},  {"0.5", true, false}};
    fillThree();
    for (const ListMember& member : members) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2%3")
                             .arg(QLatin1String(member.name), QString::fromUtf8(c.lifetime),
                                  c.locked ? QStringLiteral(", locked") : QString())
                             .toStdString());
            // Set in every round and before the update that reads it, because the last case leaves
            // the designer locked for the next member.
            designer.locked = c.locked;
            // The infinity sign takes several bytes in UTF-8, so a Latin-1 conversion would turn
            // it into other characters.
            member.list->lifetime.secsText = QString::fromUtf8(c.lifetime);
            member.list->updateLifetime(TimeSender::SecsField);
            EXPECT_EQ(member.list->lifetimeModeEnabled, c.modeEnabled);
        }
    }
}

}  // namespace
}  // namespace tp
