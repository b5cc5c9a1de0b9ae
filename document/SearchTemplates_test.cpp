/*
 * Checks the default templates that the three builders put into a list, the empty text past an
 * element's last one, and the bytes in which form and result lists are stored. The builder tests
 * start from lists holding stale elements and pass the outcome to one shared comparison. The
 * archive tests pin the written bytes, then read both lists back through one reader in the order
 * they were written.
 */
#include "document/SearchTemplates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/archive/Archive.h"

namespace {

// Covers the first two texts; the form and result tests check the third text on their own.
struct Want {
  std::int32_t kind;
  const char* text0;
  const char* text1;
};

// Works for all three lists, since each element type has a kind and Text(i).
template <class List>
void ExpectElements(const List& list, const std::vector<Want>& want) {
  // Leaves this helper on a size mismatch, so the loop never indexes past a shorter list.
  ASSERT_EQ(list.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].kind, want[i].kind);
    EXPECT_EQ(list[i].Text(0), want[i].text0);
    EXPECT_EQ(list[i].Text(1), want[i].text1);
  }
}

TEST(SearchTemplatesTest, FormElements) {
  // The stale element has to go, or the sizes would differ by one.
  FormElementList list{FormElement(99, "stale")};
  BuildSearchFormElements(list);
  ExpectElements(list, {{3,
                         "<style type='text/css'>\n<!--\n.b_normal {font-size:12px;color:#003063;"
                         "font-family:Verdana,Arial,Helvetica}\n-->\n</style>",
                         ""},
                        {5, "Search: ", ""},
                        {7, "20", ""},
                        {8, "Go", ""},
                        {1, "", ""},
                        {20, "all words, any words, exact phrase", "1"}});
  for (const FormElement& e : list) EXPECT_EQ(e.text[2], "");
}

TEST(SearchTemplatesTest, ResultTemplate) {
  ResultElementList list{ResultElement(99, "stale"), ResultElement(98)};
  BuildSearchResultTemplate(list);
  ExpectElements(list, {{4, "<dl><dt>", ""},
                        {13, "", ""},
                        {4, ". ", ""},
                        {9, "(URLEx)", ""},
                        {4, "<dd>", ""},
                        {8, "8", "15"},
                        {1, "", ""},
                        {10, "", ""},
                        {4, "</dl><p>", ""}});
  for (const ResultElement& e : list) {
    EXPECT_EQ(e.extra, "");
    EXPECT_EQ(e.a, 0);
    EXPECT_EQ(e.b, 0);
    EXPECT_EQ(e.c, 0);
    EXPECT_EQ(e.text[2], "");
  }
}

TEST(SearchTemplatesTest, ResultsPage) {
  PageElementList list{PageElement(99, "stale")};
  BuildSearchResultsPage(list);
  ExpectElements(list, {{3,
                         "<style type='text/css'>\n<!--\ndd{margin-left:17px}\n.o_normal {font-size:12px;"
                         "color:#003063;font-family:Verdana,Arial,Helvetica}\n.b{font-weight:bold}-->\n</style>",
                         ""},
                        {3, "<span class='o_normal'>", ""},
                        {4, "Displaying results: ", ""},
                        {10, "", ""},
                        {4, " - ", ""},
                        {11, "", ""},
                        {4, "&nbsp;&nbsp;&nbsp;", ""},
                        {4, "Total results: ", ""},
                        {12, "", ""},
                        {3, "</span>", ""},
                        {1, "", ""},
                        {6, "", ""},
                        {3, "<span class='o_normal'>", ""},
                        {4, "Result page: ", ""},
                        {7, "&lt;&lt;&nbsp;Previous", ""},
                        {17, "(N)", "5"},
                        {8, "Next&nbsp;&gt;&gt;", ""},
                        {3, "</span>", ""}});
}

TEST(SearchTemplatesTest, TextPastTheLastIsEmpty) {
  // The constructor takes two texts at most, so the third is set directly.
  FormElement form(1, "a", "b");
  form.text[2] = "c";
  EXPECT_EQ(form.Text(2), "c");
  EXPECT_EQ(form.Text(3), "");
  ResultElement result(1, "a");
  result.text[2] = "c";
  EXPECT_EQ(result.Text(2), "c");
  EXPECT_EQ(result.Text(100), "");
  const PageElement page(1, "a", "b");
  EXPECT_EQ(page.Text(1), "b");
  EXPECT_EQ(page.Text(2), "");
}

TEST(SearchTemplatesTest, ArchiveForms) {
  using namespace std::string_literals;
  FormElementList form{FormElement(5, "Search: ", "x")};
  form[0].text[2] = "z";
  ResultElementList results{ResultElement(8, "8", "15")};
  results[0].extra = "e";
  results[0].a = 1;
  results[0].b = -2;
  results[0].c = 3;

  platform::archive::ArchiveWriter w;
  WriteFormElements(form, w);
  WriteResultElements(results, w);
  // Each list starts with its count, and each text with a length byte. A result element has its
  // layout version, 3, before the kind, and extra, a, b and c after the texts. The literal is
  // split where a hex digit follows a hex escape, which would otherwise swallow it; the s suffix
  // keeps the zero bytes.
  EXPECT_EQ(w.bytes(), "\x01\0\0\0\x05\0\0\0\x08Search: \x01x\x01z"
                       "\x01\0\0\0\x03\0\0\0\x08\0\0\0\x01" "8\x02" "15\x00\x01" "e\x01\0\0\0\xFE\xFF\xFF\xFF\x03\0\0\0"s);

  // The layout version before a result element is not checked.
  std::string bytes = w.bytes();
  // Counted from the end: 12 bytes for a, b and c, 2 for extra, 6 for the texts, 4 for the kind
  // and 4 for the version, so this is the version's low byte.
  bytes[bytes.size() - 28] = 7;
  platform::archive::ArchiveReader r(bytes);
  FormElementList formBack{FormElement(1)};
  ResultElementList resultsBack;
  ReadFormElements(r, formBack);
  ReadResultElements(r, resultsBack);
  EXPECT_EQ(formBack, form);
  EXPECT_EQ(resultsBack, results);
  EXPECT_TRUE(r.AtEnd());
}

TEST(SearchTemplatesTest, ArchiveCountBelowOneEmptiesTheList) {
  // The counts are 0 and -1; the explicit length keeps the zero bytes in the string.
  for (const std::string& count : {std::string("\0\0\0\0", 4), std::string("\xFF\xFF\xFF\xFF", 4)}) {
    platform::archive::ArchiveReader r(count);
    ResultElementList list{ResultElement(1)};
    ReadResultElements(r, list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(r.AtEnd());
  }
  // A count the remaining bytes cannot hold is refused before anything is read.
  const std::string huge("\xFF\xFF\xFF\x7F", 4);
  platform::archive::ArchiveReader r(huge);
  FormElementList list;
  EXPECT_THROW(ReadFormElements(r, list), platform::archive::ArchiveReader::Exception);
}

}  // namespace
