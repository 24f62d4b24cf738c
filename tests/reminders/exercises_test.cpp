/*
 * Holds the catalog of categories and exercises to values written out here a second time, so a
 * change to its order, item counts, emoji, headings or timed seconds has to be made in both
 * places. The tests share no changing state and need no order among themselves. They walk
 * CATEGORIES, or look a row up through category(), and compare what they find with their own
 * tables. Position matters throughout: rows are matched by index or key, and items by their place
 * within the row.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "reminders/categories.h"

namespace tessaloon {
namespace {

// Expected emoji written as escapes, so a wrong code point or a lost or added U+FE0F in the
// catalog's literals cannot also be in these.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> EXPECTED_EMOJI = {
    {"movement",
     {"\U0001F646", "\U0001F504", "\U0001F590\uFE0F", "\U0001F503", "\U0001F3CB\uFE0F",
      "\U0001F938", "\U0001F6B6", "\U0001F9B5", "\u2194\uFE0F", "\U0001F501"}},
    {"eye", {"\U0001F440", "\U0001F609", "\U0001F932", "\U0001F50D"}},
    {"posture", {"\U0001FA91", "\U0001F5A5\uFE0F", "\U0001F9B6"}},
    {"water", {"\U0001F4A7", "\U0001F964"}},
};

// Decodes UTF-8 as the compiler writes it (well-formed), one code point per sequence.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> points;
  std::size_t i = 0;
  while (i < text.size()) {
    // Where char is signed, a byte from 0x80 up would be negative and pass the one-byte test
    // below; the cast prevents that.
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F and 0x07 for two, three
    // and four bytes. For ё, bytes D1 91: 0xD1 & 0x1F is 0x11, and 0x11 << 6 | 0x11 gives 0x451.
    char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    // The second bound keeps a sequence cut off at the end of the text from being read past it.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

TEST(Catalog, CategoriesAndItemCountsInOrder) {
  std::vector<std::pair<std::string_view, std::size_t>> walked;
  for (const Category& cat : CATEGORIES)
    walked.emplace_back(cat.key, cat.items.size());
  // Comparing whole vectors checks keys, counts and order at once; a moved row fails as surely as
  // a missing one.
  std::vector<std::pair<std::string_view, std::size_t>> expected = {
      {"movement", 10}, {"eye", 4}, {"posture", 3}, {"water", 2}};
  EXPECT_EQ(walked, expected);
}

TEST(Catalog, EmojiAreExactlyTheListedCodePoints) {
  // The size and key checks stop the test rather than let it go on, since the loops index both
  // tables with the same numbers.
  ASSERT_EQ(CATEGORIES.size(), EXPECTED_EMOJI.size());
  for (std::size_t c = 0; c < CATEGORIES.size(); ++c) {
    const Category& cat = CATEGORIES[c];
    const std::string_view key = cat.key;
    const auto& expected = EXPECTED_EMOJI[c].second;
    ASSERT_EQ(key, EXPECTED_EMOJI[c].first);
    ASSERT_EQ(cat.items.size(), expected.size()) << key;
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(cat.items[i].emoji, expected[i]) << key << " item " << i + 1;
  }
}

TEST(Catalog, IconsAndTitles) {
  std::map<std::string_view, std::pair<std::string_view, std::string_view>> expected = {
      {"movement", {"Разминка", "\U0001F3C3"}},
      {"eye", {"Отдых для глаз", "\U0001F441\uFE0F"}},
      {"posture", {"Осанка", "\U0001FA91"}},
      {"water", {"Вода", "\U0001F4A7"}},
  };
  for (const Category& cat : CATEGORIES) {
    EXPECT_EQ(std::string_view(cat.heading.source), expected[cat.key].first) << cat.key;
    EXPECT_EQ(cat.icon, expected[cat.key].second) << cat.key;
  }
  // These two categories reuse their first item's emoji as the icon, so changing one means
  // changing the other.
  EXPECT_EQ(category(CategoryId::posture).icon, category(CategoryId::posture).items[0].emoji);
  EXPECT_EQ(category(CategoryId::water).icon, category(CategoryId::water).items[0].emoji);
}

TEST(Catalog, LookupByIdGivesTheWalkedCategory) {
  // Addresses are compared, so the lookup must return the row inside CATEGORIES itself; an equal
  // copy would fail.
  for (const Category& cat : CATEGORIES)
    EXPECT_EQ(&category(cat.id), &cat) << cat.key;
}

// Besides ASCII and the basic Cyrillic letters, the names and descriptions hold only these four
// characters, and each of them only in the listed items: a typographic hyphen, a no-break space or
// a decomposed ё slipped into a text shows up here.
TEST(Catalog, SpecialCharactersStandOnlyWhereListed) {
  // Item numbers here count from 1. Name and description are not told apart, and a character
  // repeated within one item counts once.
  const std::map<char32_t, std::set<std::pair<std::string_view, int>>> expected = {
      {U'\u0451', {{"movement", 2}, {"movement", 3}, {"movement", 6}}},
      {U'\u2013', {{"movement", 7}, {"eye", 2}, {"eye", 3}}},
      {U'\u2014', {{"water", 2}}},
      {U'\u00B0', {{"posture", 3}}},
  };
  std::map<char32_t, std::set<std::pair<std::string_view, int>>> found;
  for (const Category& cat : CATEGORIES) {
    for (std::size_t i = 0; i < cat.items.size(); ++i) {
      for (std::string_view text : {cat.items[i].name.source, cat.items[i].desc.source}) {
        for (char32_t point : code_points(text)) {
          // The range runs from А to я. The letter ё, U+0451, lies just outside it and therefore
          // has to be listed above.
          bool plain = point < 0x80 || (point >= 0x410 && point <= 0x44F);
          if (!plain)
            found[point].emplace(cat.key, static_cast<int>(i + 1));
        }
      }
    }
  }
  // Equality works both ways: a listed character that has gone from its item fails just as an
  // unlisted one does.
  EXPECT_EQ(found, expected);
}

TEST(Catalog, SpotChecks) {
  EXPECT_EQ(std::string_view(category(CategoryId::movement).items[0].name.source),
            "Наклоны головы");
  // Indexes count from 0 here, so items[1] is item 2 of the special-character table, where ё is
  // listed for movement.
  EXPECT_EQ(std::string_view(category(CategoryId::movement).items[1].desc.source),
            "Сделайте 15 круговых движений плечами впер\u0451д, затем 15 назад.");
  EXPECT_EQ(std::string_view(category(CategoryId::movement).items[6].desc.source),
            "Пройдитесь по комнате или на месте в течение 1\u20132 минут, чтобы разогнать кровь.");
  EXPECT_EQ(std::string_view(category(CategoryId::eye).items[0].name.source), "Правило 20-20-20");
  EXPECT_EQ(std::string_view(category(CategoryId::eye).items[3].name.source), "Фокус вблизи-вдали");
  EXPECT_EQ(std::string_view(category(CategoryId::posture).items[2].desc.source),
            "Ступни полностью стоят на полу или на подставке, колени под углом ~90\u00B0.");
  EXPECT_EQ(std::string_view(category(CategoryId::water).items[1].desc.source),
            "Держите бутылку воды рядом \u2014 так проще не забывать пить в течение дня.");
}

// The reminder window counts down the one time a description names; a range, repeats or minutes
// name none (palming's 20 to 30 seconds count its shortest).
TEST(Catalog, SecondsAreTheOneTimeADescriptionNames) {
  // Unlike the special-character table, the item numbers in these keys count from 0: {"movement",
  // 2} is the third exercise.
  const std::map<std::pair<std::string_view, std::size_t>, int> timed = {
      {{"movement", 2}, 15}, {{"movement", 5}, 20}, {{"eye", 0}, 20}, {{"eye", 2}, 20}};
  for (const Category& cat : CATEGORIES) {
    for (std::size_t i = 0; i < cat.items.size(); ++i) {
      const auto expected = timed.find({cat.key, i});
      const std::optional<int> seconds =
          expected == timed.end() ? std::nullopt : std::optional(expected->second);
      // Items absent from the table must hold no time at all, so adding seconds to another
      // exercise fails until it is listed.
      EXPECT_EQ(cat.items[i].seconds, seconds) << cat.key << " item " << i + 1;
      // The description must also contain the same number in digits, so the countdown and the text
      // cannot drift apart.
      if (seconds) {
        EXPECT_NE(std::string_view(cat.items[i].desc.source).find(std::to_string(*seconds)),
                  std::string_view::npos);
      }
    }
  }
}

}  // namespace
}  // namespace tessaloon
