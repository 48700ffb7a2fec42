// The table kit: sections, the model as a data source, cell objects and the
// cell factory, callbacks by object and by class, and the table delegate
// that applies them and passes calls on.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/XBActions.h"
#include "framework/XBCell.h"
#include "framework/XBCellFactory.h"
#include "framework/XBTableActions.h"
#include "framework/XBTableModel.h"
#include "framework/XBTableSection.h"
#include "framework/XBTableViewCell.h"
#include "framework/XBTableViewCellObject.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/VQNewsObj.h"
#include "support/OrbentaTest.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace {

// Classes of row objects: a small hierarchy.
class Animal : public NSObject {};
// Puppy derives from Dog and Dog from Animal, so a lookup for Puppy has two attached superclasses
// to choose from. Stone shares no base with them other than NSObject and names no cell class.
class Dog : public Animal {};
class Puppy : public Dog {};
class Stone : public NSObject {};

// Builds a record with the given id. The model test expects records with the same id to match as
// equal, while the actions tests show that equal records still count as separate objects.
std::shared_ptr<NSObject> record(const std::string& id) {
  auto r = std::make_shared<VQNewsObj>();
  r->mid = id;
  return r;
}

// count is captured by reference, so the int must outlive every call of the block. answer is what
// the block returns; for tap blocks the selection test ties a yes to deselecting the row.
XBObjectActionBlock counting(int& count, bool answer = true) {
  return [&count, answer](const std::shared_ptr<NSObject>&, const std::shared_ptr<NSObject>&, const NSIndexPath&) {
    ++count;
    return answer;
  };
}

// The section must hold its own copy of the vector. After one push and one erase, given still has
// two stones, and the section's first row is given's second stone.
TEST(XBTableSectionTest, SectionWithRowsCopiesTheRows) {
  XBTableRows given = {std::make_shared<Stone>(), std::make_shared<Stone>()};
  auto section = XBTableSection::sectionWithRows(given);
  section->rows.push_back(std::make_shared<Stone>());
  section->rows.erase(section->rows.begin());
  EXPECT_EQ(given.size(), 2u);
  EXPECT_EQ(section->rows.size(), 2u);
  EXPECT_EQ(section->rows[0], given[1]);
  EXPECT_TRUE(XBTableSection::sectionWithRows({})->rows.empty());
  auto plain = std::make_shared<XBTableSection>();
  EXPECT_TRUE(plain->rows.empty());
  EXPECT_FALSE(plain->headerTitle);
}

TEST(XBTableModelTest, ObjectsByIndexPathAndIndexPathsByObject) {
  auto a = record("1"), b = record("2"), c = record("1");
  std::shared_ptr<NSObject> stone = std::make_shared<Stone>();
  auto model =
      XBTableModel::initWithSections({XBTableSection::sectionWithRows({stone}), XBTableSection::sectionWithRows({}),
                                      XBTableSection::sectionWithRows({b, a, c})});
  struct Case {
    NSIndexPath path;
    std::shared_ptr<NSObject> object;
  };
  // Paths past the last row, into the empty middle section, past the last section, or with a
  // negative part all yield no object.
  const Case cases[] = {
      {{0, 0}, stone},   {{2, 1}, a},       {{2, 2}, c},        {{2, 3}, nullptr},
      {{1, 0}, nullptr}, {{3, 0}, nullptr}, {{-1, 0}, nullptr}, {{0, -1}, nullptr},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.path.description());
    EXPECT_EQ(model->objectAtIndexPath(cs.path), cs.object);
  }
  // Records are matched by equality: c has the same id as a, so the lookup reports a's earlier
  // position. Distinct Stone objects do not match each other.
  EXPECT_EQ(model->indexPathForObject(c), (NSIndexPath{2, 1})) << "the first of two equal records";
  EXPECT_EQ(model->indexPathForObject(stone), (NSIndexPath{0, 0}));
  EXPECT_FALSE(model->indexPathForObject(std::make_shared<Stone>())) << "another stone is not this one";
  EXPECT_FALSE(model->indexPathForObject(nullptr));
  EXPECT_FALSE(model->indexPathForObject(record("9")));

  XBTableRows rows = {a, b};
  // initWithCellObjects puts all the objects into one section, and clearing the caller's vector
  // afterwards leaves that section full.
  auto single = XBTableModel::initWithCellObjects(rows);
  rows.clear();
  ASSERT_EQ(single->sections.size(), 1u);
  EXPECT_EQ(single->sections[0]->rows.size(), 2u) << "a copy of the objects";
  EXPECT_TRUE(std::make_shared<XBTableModel>()->sections.empty());
}

// Counts its calls, keeps the last object it was given, and returns a cell whose reuse identifier
// is "delegate", so the test can tell a delegate's cell from the block's.
class Maker : public XBTableModelDelegate {
 public:
  std::shared_ptr<UITableViewCell> tableViewModel_cellForTableView_atIndexPath_withObject(
      const std::shared_ptr<XBTableModel>&, const std::shared_ptr<UITableView>&, const NSIndexPath&,
      const std::shared_ptr<NSObject>& object) override {
    ++calls;
    lastObject = object;
    return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::string("delegate"));
  }
  int calls = 0;
  std::shared_ptr<NSObject> lastObject;
};

TEST(XBTableModelTest, DataSourceCountsTitlesAndCells) {
  auto first = XBTableSection::sectionWithRows({std::make_shared<Stone>(), std::make_shared<Stone>()});
  first->headerTitle = "头";
  first->footerTitle = "尾";
  auto model = XBTableModel::initWithSections({first, XBTableSection::sectionWithRows({std::make_shared<Stone>()})});
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
  table->setDataSource(model);
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  // There is no section 5, so the row count is 0 instead of a failure. The second section was
  // given no header, so its title is empty.
  EXPECT_EQ(model->tableView_numberOfRowsInSection(table, 5), 0);
  EXPECT_EQ(model->tableView_titleForHeaderInSection(table, 0), "头");
  EXPECT_EQ(model->tableView_titleForFooterInSection(table, 0), "尾");
  EXPECT_FALSE(model->tableView_titleForHeaderInSection(table, 1));

  EXPECT_FALSE(model->tableView_cellForRowAtIndexPath(table, {0, 0})) << "no block, no delegate: nothing";

  auto maker = std::make_shared<Maker>();
  model->setDelegate(maker);
  auto fromBlock = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::string("block"));
  bool blockAnswers = false;
  // The block reads blockAnswers by reference, so changing that flag between calls switches the
  // block between declining with null and returning fromBlock.
  model->createCellBlock = [&](const std::shared_ptr<UITableView>&, const NSIndexPath&,
                               const std::shared_ptr<NSObject>&) -> std::shared_ptr<UITableViewCell> {
    return blockAnswers ? fromBlock : nullptr;
  };
  // The block declines, so the model falls back to the delegate, which receives the object at row
  // {1, 0}.
  auto cell = model->tableView_cellForRowAtIndexPath(table, {1, 0});
  EXPECT_EQ(cell->reuseIdentifier(), "delegate") << "the block gave none: the delegate's";
  EXPECT_EQ(maker->lastObject, model->objectAtIndexPath({1, 0}));
  blockAnswers = true;
  // Once the block answers, its cell is used and the delegate is not asked, so the delegate's call
  // count stays at 1.
  EXPECT_EQ(model->tableView_cellForRowAtIndexPath(table, {0, 1}), fromBlock);
  EXPECT_EQ(maker->calls, 1);
}

TEST(XBCellFactoryTest, TableViewCellsFromCellObjects) {
  auto picture = UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(4, 4));
  struct Case {
    const char* name;
    std::optional<std::string> subTitle;
    UITableViewCellStyle style;
    UITableViewCellAccessoryType accessory;
  };
  // A non-empty subtitle gives the Value1 style with a disclosure indicator. An empty string is
  // treated like no subtitle: Default style and no accessory.
  const Case cases[] = {
      {"with a subtitle", "详情", UITableViewCellStyleValue1, UITableViewCellAccessoryDisclosureIndicator},
      {"empty subtitle", "", UITableViewCellStyleDefault, UITableViewCellAccessoryNone},
      {"no subtitle", std::nullopt, UITableViewCellStyleDefault, UITableViewCellAccessoryNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
    auto object = XBTableViewCellObject::objectWithImage_title_subTitle(picture, "标题", c.subTitle);
    ASSERT_TRUE(object->cellClass());
    // The cell class's name also serves as the reuse identifier of the cell the factory makes.
    EXPECT_EQ(object->cellClass()->name(), "XBTableViewCell");
    auto cell = std::dynamic_pointer_cast<XBTableViewCell>(
        XBCellFactory::tableView_cellForRowAtIndexPath_withCellObject(table, {0, 0}, object));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "XBTableViewCell");
    EXPECT_EQ(cell->style(), c.style);
    EXPECT_EQ(cell->accessoryType(), c.accessory);
    EXPECT_EQ(cell->object(), object);
    EXPECT_EQ(cell->imageView()->image(), picture);
    EXPECT_EQ(cell->textLabel()->text(), "标题");
    // The check is guarded because a Default-style cell may have no detail label. value_or("")
    // expects empty text when there is no subtitle.
    if (cell->detailTextLabel()) {
      EXPECT_EQ(cell->detailTextLabel()->text(), c.subTitle.value_or(""));
    }
  }
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
  // Three inputs yield no cell: an object that is not a cell object, a cell object with no class,
  // and a class that is not a cell class.
  EXPECT_FALSE(XBCellFactory::tableView_cellForRowAtIndexPath_withCellObject(table, {0, 0}, std::make_shared<Stone>()))
      << "an object that names no cell class";
  EXPECT_FALSE(XBCellFactory::tableView_cellForRowAtIndexPath_withCellObject(
      table, {0, 0}, XBCellObject::objectWithCellClass_userInfo(std::nullopt, nullptr)));
  EXPECT_FALSE(XBCellFactory::cellWithClass_tableView_object(XBClass::of<Stone>(), table, nullptr))
      << "not a cell class";
}

TEST(XBCellTest, UpdatesOnlyForAnotherObjectAndForgetsItOnReuse) {
  auto cell = std::make_shared<XBTableViewCell>(UITableViewCellStyleValue1, std::string("XBTableViewCell"));
  auto first = XBTableViewCellObject::objectWithImage_title_subTitle(nullptr, "一", "1");
  // shouldUpdateCellWithObject answers true and refills the labels only when the object is not the
  // one the cell already holds. For the same object it answers false and leaves the hand-set text
  // alone, while an equal twin counts as different and restores the title.
  EXPECT_TRUE(cell->shouldUpdateCellWithObject(first));
  cell->textLabel()->setText("changed");
  EXPECT_FALSE(cell->shouldUpdateCellWithObject(first)) << "the very object shown";
  EXPECT_EQ(cell->textLabel()->text(), "changed");
  auto twin = XBTableViewCellObject::objectWithImage_title_subTitle(nullptr, "一", "1");
  EXPECT_TRUE(cell->shouldUpdateCellWithObject(twin)) << "an equal but other object";
  EXPECT_EQ(cell->textLabel()->text(), "一");

  cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  // Reuse drops the held object and clears the text, the detail text and the image. That is why
  // showing the same object afterwards is not skipped.
  cell->prepareForReuse();
  EXPECT_FALSE(cell->object());
  EXPECT_EQ(cell->textLabel()->text(), "");
  EXPECT_EQ(cell->detailTextLabel()->text(), "");
  EXPECT_FALSE(cell->imageView()->image());
  EXPECT_TRUE(cell->shouldUpdateCellWithObject(twin)) << "after reuse the same object shows again";
}

TEST(XBCellFactoryTest, ReusesCellsOfTheTable) {
  auto object = XBTableViewCellObject::objectWithImage_title_subTitle(nullptr, "a", "b");
  auto model = XBTableModel::initWithCellObjects({object});
  // The block hands every row to the cell factory, so the table's cells are XBTableViewCell
  // instances made from the row objects.
  model->createCellBlock = [](const std::shared_ptr<UITableView>& table, const NSIndexPath& path,
                              const std::shared_ptr<NSObject>& row) {
    return XBCellFactory::tableView_cellForRowAtIndexPath_withCellObject(table, path, row);
  };
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
  table->setDataSource(model);
  table->layoutIfNeeded();
  auto shown = table->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(std::dynamic_pointer_cast<XBTableViewCell>(shown));
  // After reloading and laying out again, the table is expected to hand back the very same cell
  // instance, with its title filled in again.
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), shown) << "from the reuse pool under the class's name";
  EXPECT_EQ(std::dynamic_pointer_cast<XBTableViewCell>(shown)->textLabel()->text(), "a") << "updated again";
}

TEST(XBActionsTest, ObjectCallbacksWinAndAreKeyedByIdentity) {
  XBActions actions;
  int own = 0, ofClass = 0;
  auto a = record("5"), twin = record("5");
  // Attaching to an object returns that same object. Object entries are keyed by identity, so
  // twin, though equal to a, only finds the class entry.
  EXPECT_EQ(actions.attachToObject_tapBlock(a, counting(own)), a);
  actions.attachToClass_tapBlock(XBClass::of<VQNewsObj>(), counting(ofClass));
  EXPECT_TRUE(actions.isObjectActionable(a));
  actions.actionForObjectOrClassOfObject(a)->tapAction(a, nullptr, {});
  actions.actionForObjectOrClassOfObject(twin)->tapAction(twin, nullptr, {});
  EXPECT_EQ(own, 1);
  EXPECT_EQ(ofClass, 1) << "an equal record is another object: its class's callbacks";
  // Only a is in the object set; attaching to a class adds nothing to it.
  EXPECT_EQ(actions.objectSet().size(), 1u);
  EXPECT_FALSE(actions.isObjectActionable(nullptr));
  EXPECT_FALSE(actions.actionForObjectOrClassOfObject(nullptr));
}

TEST(XBActionsTest, ClassesTakeTheMostSpecificSuperclassOrAreRememberedWithout) {
  XBActions actions;
  int animal = 0, dog = 0;
  actions.attachToClass_tapBlock(XBClass::of<Animal>(), counting(animal));
  actions.attachToClass_tapBlock(XBClass::of<Dog>(), counting(dog));
  auto puppy = std::make_shared<Puppy>();
  // The lookup for Puppy picks Dog's entry, the nearest superclass with an entry, over Animal's,
  // so only the dog counter moves.
  auto found = actions.actionForObjectOrClassOfObject(puppy);
  ASSERT_TRUE(found);
  found->tapAction(puppy, nullptr, {});
  EXPECT_EQ(dog, 1);
  EXPECT_EQ(animal, 0);
  EXPECT_EQ(actions.classToAction().at(typeid(Puppy)), found) << "remembered under the object's class";

  auto stone = std::make_shared<Stone>();
  // An object whose class chain has no entry is not actionable, and its class is stored in the map
  // with an empty entry.
  EXPECT_FALSE(actions.isObjectActionable(stone));
  ASSERT_TRUE(actions.classToAction().count(typeid(Stone)));
  EXPECT_FALSE(actions.classToAction().at(typeid(Stone))) << "remembered as having none";
  int stones = 0;
  actions.attachToClass_detailBlock(XBClass::of<Stone>(), counting(stones));
  EXPECT_TRUE(actions.isObjectActionable(stone)) << "the class's own entry replaces the marker";
  EXPECT_TRUE(actions.actionForObjectOrClassOfObject(stone)->detailAction);

  // Attaching to a class that had borrowed its superclass's entry leaves the
  // superclass as it was.
  int puppies = 0;
  actions.attachToClass_tapBlock(XBClass::of<Puppy>(), counting(puppies));
  actions.actionForObjectOrClassOfObject(std::make_shared<Dog>())->tapAction(nullptr, nullptr, {});
  EXPECT_EQ(dog, 2);
  EXPECT_EQ(puppies, 0);
  // Puppy's own entry now holds only a tap block, so it has no detail action.
  EXPECT_FALSE(actions.actionForObjectOrClassOfObject(puppy)->detailAction);
}

// A further table delegate that records what reaches it.
class Recorder : public UITableViewDelegate {
 public:
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override {
    log.push_back("select");
  }
  void tableView_accessoryButtonTappedForRowWithIndexPath(const std::shared_ptr<UITableView>&,
                                                          const NSIndexPath&) override {
    log.push_back("accessory");
  }
  void tableView_willDisplayCell_forRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                   const std::shared_ptr<UITableViewCell>&,
                                                   const NSIndexPath&) override {
    log.push_back("display");
  }
  // Returns whatever height was set, empty by default, so a recorder can decline and leave the
  // answer to others.
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                          const NSIndexPath&) override {
    return height;
  }
  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>&) override { log.push_back("scroll"); }
  std::optional<double> height;
  std::vector<std::string> log;
};

class XBTableActionsTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    target = std::make_shared<Stone>();
    // The target given here is passed to every callback as its second argument, as the tap test
    // checks.
    actions = std::make_shared<XBTableActions>(target);
    table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
    // The table uses the model as its data source and the actions object as its delegate, the
    // pairing the accessory and tap handling act on.
    table->setDataSource(model);
    table->setDelegate(actions);
  }

  // Five distinct stones become rows 0 to 4 in this order. They are declared before model so they
  // are already set when the model's initializer copies them.
  std::shared_ptr<NSObject> tapOnly = std::make_shared<Stone>(), navigates = std::make_shared<Stone>(),
                            detailed = std::make_shared<Stone>(), plain = std::make_shared<Stone>(),
                            falseTap = std::make_shared<Stone>();
  std::shared_ptr<XBTableModel> model =
      XBTableModel::initWithCellObjects({tapOnly, navigates, detailed, plain, falseTap});
  std::shared_ptr<NSObject> target;
  std::shared_ptr<XBTableActions> actions;
  std::shared_ptr<UITableView> table;
};

TEST_F(XBTableActionsTest, AccessoriesAndSelectionStylesFollowTheCallbacks) {
  int n = 0;
  actions->attachToObject_tapBlock(tapOnly, counting(n));
  actions->attachToObject_navigationBlock(navigates, counting(n));
  actions->attachToObject_navigationBlock(detailed, counting(n));
  actions->attachToObject_detailBlock(detailed, counting(n));
  // Rows that have any callback take this selection style. Row 3 has none, so it gets no accessory
  // and the selection style None.
  actions->tableViewCellSelectionStyle = UITableViewCellSelectionStyleGray;
  struct Case {
    long row;
    UITableViewCellAccessoryType accessory;
    UITableViewCellSelectionStyle selection;
  };
  // A tap block alone gives no accessory. A navigation block gives a disclosure indicator, and a
  // detail block, even alongside navigation, gives the detail disclosure button.
  const Case cases[] = {
      {0, UITableViewCellAccessoryNone, UITableViewCellSelectionStyleGray},
      {1, UITableViewCellAccessoryDisclosureIndicator, UITableViewCellSelectionStyleGray},
      {2, UITableViewCellAccessoryDetailDisclosureButton, UITableViewCellSelectionStyleGray},
      {3, UITableViewCellAccessoryNone, UITableViewCellSelectionStyleNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    auto cell = std::make_shared<UITableViewCell>();
    // The checkmark is set first, so the expected accessory shows that willDisplay overwrote it.
    cell->setAccessoryType(UITableViewCellAccessoryCheckmark);
    actions->tableView_willDisplayCell_forRowAtIndexPath(table, cell, {0, c.row});
    EXPECT_EQ(cell->accessoryType(), c.accessory);
    EXPECT_EQ(cell->selectionStyle(), c.selection);
  }
  // Preparing cells for display must not run any of the attached callbacks.
  EXPECT_EQ(n, 0);

  // Another data source: the cells are left alone.
  auto other = std::make_shared<XBTableModel>();
  auto foreign = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
  // A data source with one row and no cells. Because it is not an XBTableModel, the actions object
  // leaves the cell's checkmark as it was.
  struct Plain : UITableViewDataSource {
    long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 1; }
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                     const NSIndexPath&) override {
      return nullptr;
    }
  };
  auto plainSource = std::make_shared<Plain>();
  foreign->setDataSource(plainSource);
  auto cell = std::make_shared<UITableViewCell>();
  cell->setAccessoryType(UITableViewCellAccessoryCheckmark);
  actions->tableView_willDisplayCell_forRowAtIndexPath(foreign, cell, {0, 0});
  EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryCheckmark);
}

TEST_F(XBTableActionsTest, TapsRunTheTapThenTheNavigationCallback) {
  std::vector<std::string> order;
  std::shared_ptr<NSObject> seenTarget;
  // Builds a callback that records its name and row, keeps the target it receives, and returns the
  // given answer.
  auto log = [&](const char* name, bool answer) {
    return
        [&, name, answer](const std::shared_ptr<NSObject>&, const std::shared_ptr<NSObject>& t, const NSIndexPath& p) {
          order.push_back(std::string(name) + " " + std::to_string(p.row));
          seenTarget = t;
          return answer;
        };
  };
  // tapOnly's tap answers yes and its navigation no; falseTap has the reverse. In both rows the
  // navigation block still runs after the tap, whatever the tap answered.
  actions->attachToObject_tapBlock(tapOnly, log("tap", true));
  actions->attachToObject_navigationBlock(tapOnly, log("navigate", false));
  actions->attachToObject_tapBlock(falseTap, log("tap", false));
  actions->attachToObject_navigationBlock(falseTap, log("navigate", true));
  actions->attachToObject_detailBlock(detailed, log("detail", true));

  table->userSelectRowAtIndexPath({0, 0});
  EXPECT_FALSE(table->indexPathForSelectedRow()) << "a tap that answers yes deselects";
  table->userSelectRowAtIndexPath({0, 4});
  EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 4})) << "a tap that answers no leaves the row selected";
  table->userSelectRowAtIndexPath({0, 3});  // no callbacks at all
  // The accessory button on row 2 runs that row's detail block, the last entry in the expected
  // order.
  actions->tableView_accessoryButtonTappedForRowWithIndexPath(table, {0, 2});
  EXPECT_EQ(order, (std::vector<std::string>{"tap 0", "navigate 0", "tap 4", "navigate 4", "detail 2"}));
  EXPECT_EQ(seenTarget, target);
}

TEST_F(XBTableActionsTest, CallsArePassedOnToForwardDelegates) {
  auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>();
  // forwardingTo returns the actions object so calls can be chained. Adding first a second time is
  // ignored, which leaves two forward delegates.
  EXPECT_EQ(actions->forwardingTo(first)->forwardingTo(second)->forwardingTo(first), actions);
  EXPECT_EQ(actions->forwardDelegates().size(), 2u);
  int taps = 0;
  actions->attachToObject_tapBlock(tapOnly, counting(taps));

  // Select, accessory, display and scroll each reach both recorders in that order, while the
  // attached tap block still runs exactly once.
  table->userSelectRowAtIndexPath({0, 0});
  actions->tableView_accessoryButtonTappedForRowWithIndexPath(table, {0, 1});
  actions->tableView_willDisplayCell_forRowAtIndexPath(table, std::make_shared<UITableViewCell>(), {0, 1});
  // The content is made taller than the table before the offset moves by 10, so that change
  // arrives at the recorders as a scroll.
  table->setContentSize(CGSizeMake(320, 2000));
  table->setContentOffset(CGPointMake(0, 10));
  EXPECT_EQ(taps, 1);
  for (auto& r : {first, second}) {
    EXPECT_EQ(r->log, (std::vector<std::string>{"select", "accessory", "display", "scroll"}));
  }

  // Forward delegates are asked in order and the first non-empty height wins. first declines, so
  // second's 88 is used; once first answers 10, that answer comes first.
  second->height = 88;
  EXPECT_EQ(actions->tableView_heightForRowAtIndexPath(table, {0, 0}), 88) << "the first answer given";
  first->height = 10;
  EXPECT_EQ(actions->tableView_heightForRowAtIndexPath(table, {0, 0}), 10);

  // Forward delegates are not kept alive; removal stops the calls.
  actions->removeForwarding(first);
  // The weak pointer shows second is freed once the test drops it, so the actions object held no
  // strong reference to it.
  std::weak_ptr<Recorder> weakSecond = second;
  second.reset();
  EXPECT_TRUE(weakSecond.expired());
  EXPECT_TRUE(actions->forwardDelegates().empty());
  // With first removed and second gone, no delegate answers the height, and a later selection adds
  // nothing to first's four-entry log.
  EXPECT_FALSE(actions->tableView_heightForRowAtIndexPath(table, {0, 0}));
  table->userSelectRowAtIndexPath({0, 0});
  EXPECT_EQ(first->log.size(), 4u);
}

}  // namespace
