#include "content/SourceLibrary.h"

#include <cstdio>
#include <string_view>

namespace devezer {

Reference::Reference(std::string title, std::string he, std::string site, std::string url, std::string urlHe)
    : name(std::move(title)), hebrew(std::move(he)), host(std::move(site)), address(std::move(url)) {
    addressHe = urlHe.empty() ? address : std::move(urlHe);
}

namespace {

// Sections:
//   - site labels and address builders
//   - the library, row by row
//   - the citation map, stage by stage

// The hosting sites besides Wikisource; each label is the site's domain.
constexpr std::string_view SiteA = "shulchanaruchharav.com";  // halachic articles by topic
constexpr std::string_view SiteB = "asktherav.com";           // questions answered by rabbis
constexpr std::string_view SiteC = "daat.ac.il";              // Jewish studies library
constexpr std::string_view SiteD = "sefaria.org";             // texts by reference
constexpr std::string_view SiteE = "chabad.org";              // HaYom Yom, one page per day
constexpr std::string_view SiteF = "sichos-in-english.com";   // Sefer HaMinhagim in English, by chapter
constexpr std::string_view Wikisource = "Wikisource";

// Percent-encodes a query for a URL (UTF-8 bytes outside the unreserved set).
std::string Encode(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// A text by its reference ("Numbers.15.37-41"): a stable address that names the text itself.
std::string Text(std::string_view ref) { return "https://www.sefaria.org/" + std::string(ref); }
// Texts that are not addressed by reference are opened through the site's own search for
// their title, which keeps working when a page is moved or renumbered.
std::string Search(std::string_view query) { return "https://www.sefaria.org/search?q=" + Encode(query); }
std::string ArticleSearch(std::string_view query) { return "https://shulchanaruchharav.com/?s=" + Encode(query); }
std::string QuestionSearch(std::string_view query) { return "https://asktherav.com/?s=" + Encode(query); }
std::string WikisourceSearch(std::string_view query) {
    return "https://he.wikisource.org/w/index.php?search=" + Encode(query);
}
// The HaYom Yom page of a civil date (month/day/year). The dates fall in 5784, a leap year, so
// that the entries of Adar I and Adar II both have their day.
std::string HaYomYom(std::string_view date) {
    return "https://www.chabad.org/dailystudy/hayomyom.asp?tdate=" + std::string(date);
}
// A chapter of Sefer HaMinhagim in its English translation, by the page number of the chapter.
std::string Customs(std::string_view page) {
    return "https://sichos-in-english.com/books/sefer-haminhagim/" + std::string(page) + ".htm";
}

std::array<Reference, LibrarySize> BuildLibrary() {
    const std::string a(SiteA), b(SiteB), c(SiteC), d(SiteD), e(SiteE), f(SiteF), w(Wikisource);
    return {{
        /* 0 */ {"Shulchan Aruch HaRav 2 · Dress and modesty · early edition", "שו״ע הרב ב · לבוש וצניעות · מהדורה קמא", d,
                 Search("שולחן ערוך הרב אורח חיים ב")},
        /* 1 */ {"Shulchan Aruch HaRav 2 · Dressing, shoes and head covering · revised",
                 "שו״ע הרב ב · לבישת הבגדים, הנעליים וכיסוי הראש · מהדורה בתרא", d,
                 Search("שולחן ערוך הרב מהדורא בתרא ב")},
        /* 2 */ {"Siddur Torah Or · On waking", "סידור תורה אור · השכמת הבוקר", w,
                 WikisourceSearch("סידור תורה אור השכמת הבוקר")},
        /* 3 */ {"Siddur Torah Or · Order of handwashing", "סידור תורה אור · סדר נטילת ידיים", w,
                 WikisourceSearch("סידור תורה אור סדר נטילת ידיים")},
        /* 4 */ {"Siddur Torah Or · Morning blessings", "סידור תורה אור · ברכות השחר", w,
                 WikisourceSearch("סידור תורה אור ברכות השחר")},
        /* 5 */ {"Sefer HaMinhagim · Morning conduct", "ספר המנהגים · הנהגות השכמת הבוקר", f, Customs("03")},
        /* 6 */ {"Sefer HaMinhagim · Morning blessings", "ספר המנהגים · ברכות השחר", f, Customs("04")},
        /* 7 */ {"Shaar HaKavanot · Morning practices", "שער הכוונות · הנהגות השחר", w,
                 WikisourceSearch("שער הכוונות דרושי ברכות השחר")},
        /* 8 */ {"Shulchan Aruch HaRav 1 · Rising in the morning · revised", "שו״ע הרב א · השכמת הבוקר · מהדורה בתרא", d,
                 Search("שולחן ערוך הרב מהדורא בתרא א")},
        /* 9 */ {"Shulchan Aruch HaRav 4 · Washing hands · revised", "שו״ע הרב ד · נטילת ידיים · מהדורה בתרא", d,
                 Search("שולחן ערוך הרב מהדורא בתרא ד")},
        /* 10 */ {"Shulchan Aruch HaRav 4 · Washing hands · early edition", "שו״ע הרב ד · נטילת ידיים · מהדורה קמא", d,
                  Search("שולחן ערוך הרב אורח חיים ד")},
        /* 11 */ {"Shulchan Aruch HaRav 3 · Conduct in the lavatory · revised", "שו״ע הרב ג · הנהגת בית הכסא · מהדורה בתרא", d,
                  Search("שולחן ערוך הרב מהדורא בתרא ג")},
        /* 12 */ {"Shulchan Aruch HaRav 85 · Where sacred speech is forbidden", "שו״ע הרב פה · מקומות שאסור בהם דבר שבקדושה", d,
                  Search("שולחן ערוך הרב אורח חיים פה")},
        /* 13 */ {"Shulchan Aruch HaRav 6 · Asher Yatzar and Elokai Neshamah", "שו״ע הרב ו · ברכת אשר יצר ואלקי נשמה", d,
                  Search("שולחן ערוך הרב אורח חיים ו")},
        /* 14 */ {"Article · Morning washing", "מאמר · נטילת ידיים שחרית", a,
                  ArticleSearch("morning washing negel vasser")},
        /* 15 */ {"Shulchan Aruch HaRav 5 · Intention when saying blessings", "שו״ע הרב ה · כוונת הברכות", d,
                  Search("שולחן ערוך הרב אורח חיים ה")},
        /* 16 */ {"Shulchan Aruch HaRav 7 · Asher Yatzar after using the toilet", "שו״ע הרב ז · ברכת אשר יצר אחר עשיית צרכיו", d,
                  Search("שולחן ערוך הרב אורח חיים ז")},
        /* 17 */ {"Article · Changing modestly", "מאמר · החלפת בגדים בצניעות", a,
                  ArticleSearch("changing clothes modesty")},
        /* 18 */ {"Talmud · Shabbat 61a · Right before left", "תלמוד בבלי · שבת סא ע״א · הקדמת הימין", d,
                  Text("Shabbat.61a")},
        /* 19 */ {"Article · Order of dressing", "מאמר · סדר הלבישה", a,
                  ArticleSearch("order of getting dressed")},
        /* 20 */ {"Article · Right and left in dressing", "מאמר · ימין ושמאל בלבישה", a,
                  ArticleSearch("right before left dressing")},
        /* 21 */ {"Article · When the hands must be washed", "מאמר · מתי צריך ליטול ידיים", a,
                  ArticleSearch("washing the hands after selected actions")},
        /* 22 */ {"Shulchan Aruch HaRav 8 · Tzitzit and wearing a tallit", "שו״ע הרב ח · ציצית ועטיפת הטלית", d,
                  Search("שולחן ערוך הרב אורח חיים ח")},
        /* 23 */ {"Numbers 15 · The commandment of tzitzit", "במדבר טו · מצוות ציצית", d, Text("Numbers.15.37-41")},
        /* 24 */ {"Shulchan Aruch HaRav 27 · How tefillin are placed", "שו״ע הרב כז · מקום הנחת התפילין", d,
                  Search("שולחן ערוך הרב אורח חיים כז")},
        /* 25 */ {"When to wash hands", "מתי נוטלים ידיים", d, Text("Shulchan_Arukh,_Orach_Chayim.4.18")},
        /* 26 */ {"Shulchan Aruch HaRav 46 · The morning blessings", "שו״ע הרב מו · ברכות השחר", d,
                  Search("שולחן ערוך הרב אורח חיים מו")},
        /* 27 */ {"Shulchan Aruch HaRav 215 · Answering Amen", "שו״ע הרב רטו · עניית אמן", d,
                  Search("שולחן ערוך הרב אורח חיים רטו")},
        /* 28 */ {"Shulchan Aruch HaRav 47 · Blessings for Torah study", "שו״ע הרב מז · ברכות התורה", d,
                  Search("שולחן ערוך הרב אורח חיים מז")},
        /* 29 */ {"Numbers 6 · Birkat Kohanim with Rashi", "במדבר ו · ברכת כהנים עם פירוש רש״י", d,
                  Text("Numbers.6.22-27?with=Rashi")},
        /* 30 */ {"Mishnah · Peah, chapter 1", "משנה · פאה, פרק א", d, Text("Mishnah_Peah.1")},
        /* 31 */ {"Talmud · Shabbat 127a", "תלמוד בבלי · שבת קכז ע״א", d, Text("Shabbat.127a")},
        /* 32 */ {"Talmud · Kiddushin 40b", "תלמוד בבלי · קידושין מ ע״ב", d, Text("Kiddushin.40b")},
        /* 33 */ {"Shulchan Aruch HaRav 88 · Immersion before prayer", "שו״ע הרב פח · טבילה קודם התפילה", d,
                  Search("שולחן ערוך הרב אורח חיים פח")},
        /* 34 */ {"Shulchan Aruch HaRav 25 · Tallit and tefillin", "שו״ע הרב כה · טלית ותפילין", d,
                  Search("שולחן ערוך הרב אורח חיים כה")},
        /* 35 */ {"Article · Morning blessings at home", "מאמר · ברכות השחר בבית", a,
                  ArticleSearch("birchas hashachar at home")},
        /* 36 */ {"Shulchan Aruch HaRav 58 · Time for Shema", "שו״ע הרב נח · זמן קריאת שמע", d,
                  Search("שולחן ערוך הרב אורח חיים נח")},
        /* 37 */ {"Shulchan Aruch HaRav 89 · Prayer times and preparations", "שו״ע הרב פט · זמן התפילה וההכנה לה", d,
                  Search("שולחן ערוך הרב אורח חיים פט")},
        /* 38 */ {"Kaf HaChayim · Orach Chayim 4", "כף החיים · אורח חיים ד", w,
                  WikisourceSearch("כף החיים אורח חיים ד")},
        /* 39 */ {"Article · Chabad morning washing", "מאמר · נטילת ידיים שחרית כמנהג חב״ד", a,
                  ArticleSearch("negel vasser Chabad custom")},
        /* 40 */ {"Sefer HaMinhagim · Tzitzit diagrams", "ספר המנהגים · ציורי הציצית", f, Customs("05")},
        /* 41 */ {"Shulchan Aruch HaRav 11 · Threads and knots of tzitzit", "שו״ע הרב יא · חוטי הציצית וקשריהם", d,
                  Search("שולחן ערוך הרב אורח חיים יא")},
        /* 42 */ {"Sefer HaMinhagim · Mezuzah", "ספר המנהגים · מזוזה", f, Customs("73")},
        /* 43 */ {"Article · Touching the mezuzah", "מאמר · נגיעה במזוזה", a,
                  ArticleSearch("kissing the mezuzah")},
        /* 44 */ {"Daat · Holding the cup with a towel", "דעת · אחיזת הכלי במגבת", c, "https://www.daat.ac.il/"},
        /* 45 */ {"Article · Checking tzitzit after sleep", "מאמר · בדיקת הציצית אחר השינה", a,
                  ArticleSearch("checking tzitzis")},
        /* 46 */ {"By the bed · Preparing the water", "נטילת ידיים · הכנת המים ליד המיטה", d,
                  Search("washing hands upon waking water by the bed"), Search("נטילת ידיים שחרית מים ליד המיטה")},
        /* 47 */ {"Mishneh Torah · De’ot 4:5 · Sleep posture", "משנה תורה · דעות ד, ה · תנוחת השינה", d,
                  Text("Mishneh_Torah,_Human_Dispositions.4.5")},
        /* 48 */ {"Article · Sleeping position", "מאמר · תנוחת השינה", a,
                  ArticleSearch("sleeping position")},
        /* 49 */ {"Shulchan Aruch HaRav 63:1 · Reading Shema lying down: on the side", "שו״ע הרב סג, א · קריאת שמע בשכיבה: על הצד", d,
                  Search("שולחן ערוך הרב אורח חיים סג")},
        /* 50 */ {"Article · How to hold the hands", "מאמר · אופן החזקת הידיים", a,
                  ArticleSearch("modeh ani hands")},
        /* 51 */ {"Article · Saying Modeh Ani in bed", "מאמר · אמירת מודה אני במיטה", a,
                  ArticleSearch("modeh ani")},
        /* 52 */ {"Ask the Rav · Hands during the blessing", "שאל את הרב · הידיים בשעת הברכה", b,
                  QuestionSearch("al netilas yadayim raising hands")},
        /* 53 */ {"Ask the Rav · A left-handed case (Hebrew)", "שאל את הרב · דין איטר", b, QuestionSearch("איטר")},
        /* 54 */ {"Placement · Doorpost, height and tilt", "קביעת מזוזה · המזוזה, הגובה וההטיה", d,
                  Text("Shulchan_Arukh,_Yoreh_De%27ah.289")},
        /* 55 */ {"Mishneh Torah · Mezuzah 6:12–13", "משנה תורה · מזוזה ו, יב–יג", d,
                  Text("Mishneh_Torah,_Tefillin,_Mezuzah_and_the_Torah_Scroll.6.12-13")},
        /* 56 */ {"HaYom Yom · 5 Tishrei · Awareness on waking", "היום יום · ה׳ תשרי · ההכרה עם היקיצה", e,
                  HaYomYom("9/20/2023")},
        /* 57 */ {"HaYom Yom · 11 Shevat · Modeh Ani before washing", "היום יום · י״א שבט · מודה אני קודם הנטילה", e,
                  HaYomYom("1/21/2024")},
        /* 58 */ {"Washing alternately · Right and left in turn", "נטילה לסירוגין · ימין ושמאל חליפות",
                  d, Search("נטילת ידיים לסירוגין ימין שמאל")},
        /* 59 */ {"HaYom Yom · 22 Menachem Av", "היום יום · כ״ב מנחם אב", e, HaYomYom("8/26/2024")},
        /* 60 */ {"Elokai Neshamah · The soul’s purity", "אלקי נשמה · טהרת הנשמה", d,
                  Search("אלקי נשמה שנתת בי טהורה היא")},
        /* 61 */ {"HaYom Yom · 14 Sivan · The tallit katan blessing", "היום יום · י״ד סיוון · ברכת הטלית קטן", e,
                  HaYomYom("6/20/2024")},
        /* 62 */ {"Shulchan Aruch · Orach Chayim 2:4 · Tying the shoes", "שולחן ערוך · אורח חיים ב, ד · קשירת הנעליים", d, Text("Shulchan_Arukh,_Orach_Chayim.2.4")},
        /* 63 */ {"HaYom Yom · 5 Sivan · The soul’s garments", "היום יום · ה׳ סיוון · לבושי הנפש", e,
                  HaYomYom("6/11/2024")},
        /* 64 */ {"HaYom Yom · 10 Tammuz · Where our steps lead", "היום יום · י׳ תמוז · לאן מובילים הצעדים", e,
                  HaYomYom("7/16/2024")},
        /* 65 */ {"HaYom Yom · 2 Cheshvan · Living with the parashah", "היום יום · ב׳ חשוון · לחיות עם הזמן", e,
                  HaYomYom("10/17/2023")},
        /* 66 */ {"HaYom Yom · 23 Sivan · Recognizing temptation", "היום יום · כ״ג סיוון · להכיר את היצר", e,
                  HaYomYom("6/29/2024")},
        /* 67 */ {"HaYom Yom · 13 Cheshvan · Harmful speech", "היום יום · י״ג חשוון · דיבור שמזיק", e,
                  HaYomYom("10/28/2023")},
        /* 68 */ {"HaYom Yom · 8 Adar I · A child’s first alef", "היום יום · ח׳ אדר א׳ · האל״ף הראשונה של הילד", e,
                  HaYomYom("2/17/2024")},
        /* 69 */ {"HaYom Yom · 22 Adar II · Birkat Kohanim", "היום יום · כ״ב אדר ב׳ · ברכת כהנים", e,
                  HaYomYom("4/1/2024")},
        /* 70 */ {"HaYom Yom · 5 Iyar · One act of kindness", "היום יום · ה׳ אייר · מעשה טוב אחד", e,
                  HaYomYom("5/13/2024")},
        /* 71 */ {"Likkutei Sichot · On the mezuzah", "לקוטי שיחות · מזוזה",
                  d, Search("לקוטי שיחות מזוזה")},
        /* 72 */ {"Talmud · Bava Kamma 82a · Ezra’s immersion", "תלמוד בבלי · בבא קמא פב ע״א · טבילת עזרא", d,
                  Text("Bava_Kamma.82a")},
    }};
}

using Map = std::map<std::pair<Stage, int>, std::vector<int>>;

// Adds one stage's lists; `first` is the step of the first list (−1 for the garment set-up page).
void Cite(Map& map, Stage stage, int first, std::initializer_list<std::vector<int>> lists) {
    int step = first;
    for (const auto& rows : lists) map[{stage, step++}] = rows;
}

Map BuildReferences() {
    Map m;
    using S = Stage;
    Cite(m, S::Wake, 0, {{8, 2, 49, 47, 48}});
    Cite(m, S::Reflect, 0, {{8, 2, 5, 51, 56}});
    Cite(m, S::Thanks, 0, {{8, 5, 2, 50, 57}});
    Cite(m, S::BedCup, 0, {{8, 9, 10, 39, 46}});
    Cite(m, S::BedWash, 0, {{3, 10, 39}, {3, 10, 58}, {10, 7, 39}, {10, 3}, {3, 10, 39}, {10, 13, 3}});
    Cite(m, S::Rise, 0, {{1, 10, 3}});
    Cite(m, S::Drain, 0, {{10, 39, 14}});
    Cite(m, S::Freshen, 0, {{10, 5, 39, 59}, {10, 26, 14, 39}});
    Cite(m, S::Bathroom, 0, {{11, 10, 13, 12, 39}});
    Cite(m, S::Refill, 0, {{3, 10, 13, 39, 44}});
    Cite(m, S::Wash, 0, {{3, 10, 13, 39}, {3, 10, 5}, {13, 39, 14}, {3, 7, 39}, {10, 13}, {13, 6, 3}});
    Cite(m, S::Dry, 0, {{38, 39}, {13, 6, 52, 39}});
    Cite(m, S::Netilah, 0, {{13, 6, 52, 7, 39}});
    Cite(m, S::Asher, 0, {{13, 16, 4}, {4, 7, 13}, {13, 7, 4}});
    Cite(m, S::Soul, 0, {{13, 7, 4, 60}, {4, 7}, {15, 13, 4}, {13, 4}});
    Cite(m, S::ChoosePlace, 0, {{1, 17}});
    Cite(m, S::CheckClothes, 0, {{0, 1}});
    Cite(m, S::Dress, -1,
         {{1, 17}, {1, 18, 19}, {1, 18}, {18, 19}, {1, 18}, {1, 22, 18}, {1, 19}, {0, 7, 1}, {1, 18}, {1, 7},
          {1, 20}, {0, 7}, {1, 18}, {1, 7}, {1, 18}, {1, 18}});
    Cite(m, S::AfterDress, 0, {{10, 3, 21}});
    Cite(m, S::Fringes, 0, {{22, 45, 40, 41}, {22, 40, 41}, {22, 41, 23, 40}, {22, 40, 45, 41, 61}});
    Cite(m, S::Footwear, 0, {{1, 7, 53}, {1, 18, 53}, {1, 24, 18, 53}, {1, 18, 53, 62}});
    Cite(m, S::Clean, 0, {{10, 25, 3}});
    Cite(m, S::Devezer, 0,
         {{4, 26, 7}, {4, 26, 10}, {4, 26, 35}, {4, 26, 1}, {4, 26, 7, 63}, {4, 26, 7}, {4, 26, 35}, {4, 26, 64},
          {4, 26, 35}, {4, 26}, {4, 26, 1}, {4, 26}, {4, 26}, {4, 26}, {4, 26, 35}, {4, 26, 65}, {4, 26, 66},
          {4, 26}, {4, 26}, {4, 26, 27}, {4, 26, 35}, {4, 26, 67}, {4, 26}, {4, 26}});
    Cite(m, S::Torah, 0, {{28, 26, 4}, {28, 4}, {28, 4, 68}, {28, 4}, {28, 4}});
    Cite(m, S::Learn, 0,
         {{29, 28, 4}, {29, 28}, {29}, {29}, {29, 4, 69}, {30, 4}, {4, 30, 31}, {4, 30, 31}, {4, 31, 70},
          {4, 30, 32}});
    Cite(m, S::Pack, 0, {{37, 33, 35}});
    Cite(m, S::Door, 0, {{26, 36, 43, 55, 71}});
    Cite(m, S::Ready, 0, {{34, 36, 33, 37, 72}});
    return m;
}

}  // namespace

const std::array<Reference, LibrarySize>& Library() {
    static const std::array<Reference, LibrarySize> library = BuildLibrary();
    return library;
}

const std::map<std::pair<Stage, int>, std::vector<int>>& References() {
    static const Map references = BuildReferences();
    return references;
}

}  // namespace devezer
