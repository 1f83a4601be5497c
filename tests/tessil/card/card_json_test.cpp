// JSON text of a decoded card: escaping of owner texts and the punch list shape.
#include <gtest/gtest.h>

#include "tessil/card/card_json.h"

using namespace orv;

TEST(CardJson, EscapesOwnerTextsAndListsOnlyValidPunches) {
    TSIKaart card;
    card.CardKind = 8;
    card.OwnerText1 = "a\"b\\c\x01õ";
    card.PunchCount = 2;
    card.Punches[1] = TSIPunch{31, 1, 2, 36000, 5};
    card.Punches[2] = TSIPunch{99, 0, 0, 1, 0};  // beyond PunchCount: not listed
    const std::string json = CardToJson(card);
    EXPECT_NE(json.find(R"("OwnerText1": "a\"b\\c\u0001õ",)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"({"Code": 31, "Time": 36000, "Tenths": 5, "DayOfWeek": 2, "WeekCounter": 1})"),
              std::string::npos);
    EXPECT_EQ(json.find("\"Code\": 99"), std::string::npos);
    card.PunchCount = 1;
    EXPECT_NE(CardToJson(card).find("\"Punches\": []\n}\n"), std::string::npos);
}
