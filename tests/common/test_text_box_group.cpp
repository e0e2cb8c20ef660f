// A view's members for its text boxes: each is the box of its name, found as
// the member is initialized, unless a constructor gives the member an
// initializer of its own. (A second initializer in the declaration, as in
// `ORBISK_TEXT_BOX(txtHeader) = nullptr;`, does not compile: the macro's own
// initializer leaves no place for one.)
#include "common/panels/text_box_group.h"

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using orbisk::panels::TextBoxGroup;

// In the shape of a text-box view: a base makes the group, the view derived
// from it has the members.
class GroupOwner : public QWidget {
public:
    GroupOwner() : group(this, "fraGyro", "Gyro", {{"txtHeader", "Header"}, {"txtMagX", "Mag X"}, {"txtMagY", "Mag Y"}})
    {
        setObjectName("Shape");
    }
    TextBoxGroup group;
};

class View : public GroupOwner {
public:
    ORBISK_TEXT_BOX(txtHeader);
    ORBISK_TEXT_BOX(txtMagY);
};

TEST(TextBoxMembers, EachIsTheBoxOfItsName)
{
    View view;
    ASSERT_EQ(view.group.boxes().size(), 3);
    EXPECT_EQ(view.txtHeader, view.group.boxes()[0]);
    EXPECT_EQ(view.txtMagY, view.group.boxes()[2]);
}

// A member with no box to be bound to stops the view's construction.
class NoSuchBox : public GroupOwner {
public:
    ORBISK_TEXT_BOX(txtMagZ);
};

class TwoOfTheName : public GroupOwner {
public:
    TextBoxGroup other{this, "fraInstant", "Instant", {{"txtHeader", "Header"}}};
    ORBISK_TEXT_BOX(txtHeader);
};

class GroupMadeAfterTheMember : public QWidget {
public:
    ORBISK_TEXT_BOX(txtHeader);
    TextBoxGroup group{this, "fraGyro", "Gyro", {{"txtHeader", "Header"}}};
};

TEST(TextBoxMembers, AMemberWithoutExactlyOneBoxOfItsNameStopsTheView)
{
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"no box of the name", [] { NoSuchBox view; }},
        {"two boxes of the name", [] { TwoOfTheName view; }},
        {"the group made after the member", [] { GroupMadeAfterTheMember view; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.make(), std::logic_error);
    }
}

// The binding's limit: a constructor's own initializer for the member takes
// the place of the lookup, and nothing finds the member unbound.
class InitializedByItsConstructor : public GroupOwner {
public:
    InitializedByItsConstructor() : txtHeader(nullptr) {}
    ORBISK_TEXT_BOX(txtHeader);
    ORBISK_TEXT_BOX(txtMagX);
};

TEST(TextBoxMembers, AConstructorsOwnInitializerReplacesTheLookupUnnoticed)
{
    InitializedByItsConstructor view;
    EXPECT_EQ(view.txtHeader, nullptr);
    EXPECT_EQ(view.txtMagX, view.group.boxes()[1]);
}

} // namespace
