/*
 * Builds small page trees in a fake host and checks which menu division is picked for a given
 * active element, and which source its number and path are read from. Both tests follow the same
 * route: add nodes below the body, set the active one, fetch the document through the application,
 * then call the lookup. The second test hands the division it finds on to the parameter reader, so
 * it relies on the selection the first test checks.
 */
#include "addin/MenusInPage.h"

#include <gtest/gtest.h>

#include "addin/AddinErrors.h"
#include "addin/MenuCode.h"
#include "addin/MenuPath.h"
#include "addin/PageAccess.h"
#include "addin/testing/FakeHost.h"

namespace addin {
namespace {

using testing::FakeHost;
using testing::FakeNode;
using Attributes = std::vector<std::pair<std::string, std::string>>;

std::shared_ptr<PageDocument> Document(FakeHost& host) {
  std::shared_ptr<Application> application;
  host.Application()->QueryApplication(application);
  return GetDocumentFromApp(application);
}

// The menu is found from anywhere inside it, by the first matching division
// in document order, whatever the letter case of its id.
TEST(MenusInPageTest, SelectedMenuIsTheDivisionAroundTheActiveElement) {
  FakeHost host;
  FakeNode& first = host.Add(host.Body(), "div", {{"id", "TWSMenu1_QQ=="}});
  // The outer and inner divisions both match and both contain the link. The outer one comes first
  // in document order, so it is the expected answer for the link.
  FakeNode& outer = host.Add(host.Body(), "div", {{"id", "twsmenu2_QQ=="}});
  FakeNode& inner = host.Add(outer, "div", {{"id", "TWSMenu3_QQ=="}});
  FakeNode& link = host.Add(inner, "a");
  // This id is one letter short of the "TWSMenu" prefix, so the division must not count as a menu.
  FakeNode& other = host.Add(host.Body(), "div", {{"id", "TWSMen"}});

  struct Case {
    FakeNode* active;
    FakeNode* want;
  };
  for (const Case& c : {Case{&link, &outer}, Case{&first, &first}, Case{&other, nullptr}, Case{&host.Body(), nullptr}}) {
    host.SetActive(c.active);
    const auto got = GetSelectedMenuElement(Document(host));
    std::string id;
    // When no menu is found, id stays empty and so does want, so the comparison below also covers
    // the null cases.
    if (got != nullptr) GetTagAttribValue(got, "id", id);
    std::string want;
    if (c.want != nullptr) want = c.want->attributes[0].second;
    EXPECT_EQ(id, want);
  }
  // Having no active element is an error, unlike an active body, which just gives null.
  host.SetActive(nullptr);
  try {
    GetSelectedMenuElement(Document(host));
    ADD_FAILURE() << "no active element accepted";
  } catch (const AddinException& e) {
    EXPECT_EQ(e.Message(), "Switch to Design mode.");
  }
}

TEST(MenusInPageTest, ParametersComeFromAttributesThenObjectThenId) {
  const std::string longPath = "/home/user/Web Sites/a rather long folder name/menus/main menu.tws";
  const std::string longId = MakeMenuId(4, longPath);
  // The row below is meant to cover an id broken across lines, so the path must be long enough for
  // MakeMenuId to insert a CR LF.
  ASSERT_NE(longId.find("\r\n"), std::string::npos);

  struct Param {
    const char* name;
    const char* value;
  };
  struct Case {
    const char* what;
    Attributes division;
    std::vector<Param> params;  // of an object "menuParams1" inside, when any
    int wantNumber;             // 0: an error
    std::string want;           // the path, or the error text
  };
  const std::vector<Case> cases = {
      {"id form across a line break", {{"id", longId}}, {}, 4, longPath},
      {"own attributes beat the id",
       {{"id", MakeMenuId(2, "/x.tws")}, {"menu-id", " 5 "}, {"file-path", " /own.tws "}},
       {},
       5,
       "/own.tws"},
      {"object form, names in any case",
       {{"id", "TWSMenu7_"}},
       {{"FILE-PATH", "/o.tws"}, {"Menu-Id", "7"}, {"file-path", "/second.tws"}},
       7,
       "/o.tws"},
      {"an empty attribute counts as missing",
       {{"id", MakeMenuId(3, "/i.tws")}, {"menu-id", ""}, {"file-path", "/a.tws"}},
       {},
       3,
       "/i.tws"},
      {"a number out of range is no number",
       {{"id", MakeMenuId(6, "/i.tws")}, {"menu-id", "99999999999"}, {"file-path", "/a.tws"}},
       {},
       6,
       "/i.tws"},
      {"object with a zero number falls through", {{"id", MakeMenuId(8, "/i.tws")}}, {{"file-path", "/o"}, {"menu-id", "0"}}, 8, "/i.tws"},
      {"object without its number", {{"id", MakeMenuId(9, "/i.tws")}}, {{"file-path", "/o"}}, 0,
       "Unable to retrieve menu parameters element."},
      {"id without a path", {{"id", "TWSMenu1_"}}, {}, 0, "Unable to retrieve menu object parameters."},
      {"id without a number", {{"id", "TWSMenu_QQ=="}}, {}, 0, "Unable to retrieve menu object parameters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    FakeNode& division = host.Add(host.Body(), "div", c.division);
    // The paragraph here and the object with id "other" are decoys that the search for the
    // parameters object has to pass over.
    host.Add(division, "p");
    if (!c.params.empty()) {
      host.Add(division, "object", {{"id", "other"}});
      FakeNode& object = host.Add(division, "object", {{"ID", "menuParams1"}});
      for (const Param& p : c.params) host.Add(object, "param", {{"name", p.name}, {"value", p.value}});
    }
    host.SetActive(&division);
    const auto element = GetSelectedMenuElement(Document(host));
    ASSERT_NE(element, nullptr);
    try {
      const MenuParams params = GetMenuElementParams(element);
      EXPECT_EQ(params.menuNumber, c.wantNumber);
      // For a row that expects an error, want holds the error text, so parameters returned by
      // mistake fail this comparison.
      EXPECT_EQ(params.documentPath, c.want);
    } catch (const AddinException& e) {
      // An exception in a row that expects parameters fails here, because its wantNumber is not 0.
      EXPECT_EQ(c.wantNumber, 0);
      EXPECT_EQ(e.Message(), c.want);
    }
  }
}

}  // namespace
}  // namespace addin
