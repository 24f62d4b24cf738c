/*
 * Compares the toast XML and the file URIs with exact expected strings, so attribute order,
 * escaping and the absence of whitespace all count. The shared request helper fills in the fields
 * that do not vary, and the tests add an icon or a reminder id where these change the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toast_xml.h"

namespace tessaloon::platform {
namespace {

// An empty icon path, the default, leaves the image element out of the XML.
ToastRequest request(std::string title, std::string message, std::filesystem::path icon = {}) {
  return {"Tessaloon", std::move(title), std::move(message), std::move(icon), "short"};
}

TEST(ToastXml, PlainReminderWithoutIcon) {
  EXPECT_EQ(toast_xml(request("Пора размяться!", "🙆 Наклоны головы: медленно")),
            "<toast duration=\"short\"><visual><binding template=\"ToastGeneric\">"
            "<text>Пора размяться!</text><text>🙆 Наклоны головы: медленно</text>"
            "</binding></visual></toast>");
}

TEST(ToastXml, AReminderThatCanBeAnsweredCarriesBothButtonsAndTakesItsBodyAsDone) {
  ToastRequest answerable = request("Дай отдых глазам", "Смотри вдаль");
  // Setting the id is what adds the launch attribute and the actions block; without it the toast
  // has neither. The ampersand between the arguments must appear as &amp; because it sits inside
  // an attribute.
  answerable.answers = 42;
  EXPECT_EQ(toast_xml(answerable),
            "<toast duration=\"short\" launch=\"reminder=42&amp;action=default\" "
            "activationType=\"foreground\"><visual><binding template=\"ToastGeneric\">"
            "<text>Дай отдых глазам</text><text>Смотри вдаль</text></binding></visual><actions>"
            "<action content=\"Сделано\" arguments=\"reminder=42&amp;action=done\" "
            "activationType=\"foreground\"/>"
            "<action content=\"Через 10 минут\" arguments=\"reminder=42&amp;action=snooze\" "
            "activationType=\"foreground\"/></actions></toast>");
}

TEST(ToastXml, MarkupInTextsStaysText) {
  // The title tries to close its own text element and open another. Escaped, it stays one text, so
  // the toast still holds exactly two.
  EXPECT_EQ(toast_xml(request("a</text><text>b", "x & y <z> \"q\" 'r'")),
            "<toast duration=\"short\"><visual><binding template=\"ToastGeneric\">"
            "<text>a&lt;/text&gt;&lt;text&gt;b</text>"
            "<text>x &amp; y &lt;z&gt; &quot;q&quot; &apos;r&apos;</text>"
            "</binding></visual></toast>");
}

TEST(ToastXml, IconBecomesTheAppLogo) {
  const std::string xml = toast_xml(request("t", "m", std::filesystem::path("/opt/t/icon.ico")));
  // The closing binding tag is part of the search, which pins the image as the last child, after
  // both texts.
  EXPECT_NE(xml.find("<text>m</text><image placement=\"appLogoOverride\" "
                     "src=\"file:///opt/t/icon.ico\"/></binding>"),
            std::string::npos)
      << xml;
}

struct UriCase {
  std::filesystem::path path;
  std::string uri;
};

TEST(ToastXml, FileUriOfAPath) {
  // Characters outside ASCII are encoded byte by byte from UTF-8, so П becomes %D0%9F. The #, %
  // and & are encoded as well: a bare # would start a fragment and a bare % would read as an
  // escape. Slashes and the drive's colon stay, and a network path puts its server in the host
  // position.
  const std::vector<UriCase> cases = {
#ifdef _WIN32
      {L"C:\\Program Files\\Tessaloon\\assets\\icon.ico",
       "file:///C:/Program%20Files/Tessaloon/assets/icon.ico"},
      {L"C:\\Users\\Пётр\\a#b%c&d.ico",
       "file:///C:/Users/%D0%9F%D1%91%D1%82%D1%80/a%23b%25c%26d.ico"},
      {L"\\\\server\\share\\icon.ico", "file://server/share/icon.ico"},
#else
      {"/opt/Tessaloon Home/icon.ico", "file:///opt/Tessaloon%20Home/icon.ico"},
      {"/home/Пётр/a#b%c&d.ico", "file:///home/%D0%9F%D1%91%D1%82%D1%80/a%23b%25c%26d.ico"},
#endif
  };
  for (const UriCase& c : cases) {
    EXPECT_EQ(file_uri(c.path), c.uri);
  }
}

}  // namespace
}  // namespace tessaloon::platform
