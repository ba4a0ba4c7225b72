#include "content/StudyNotes.h"

#include <map>

namespace devezer {

// Sections:
//   - the general note
//   - stage notes
//   - pours at the bedside and at the sink
//   - garment steps
//   - fringe corners and shoe steps
//   - passage notes, in recitation order

namespace {

using N = StudyNote;

const N general{"This chapter follows a man waking after a full night's sleep on an ordinary weekday.",
                "The game uses teaching forms of the Divine Names. The player's own prayers are separate from this "
                "demonstration.",
                "Shulchan Aruch HaRav, Orach Chayim · Siddur Torah Or"};

// ---- Stage notes -----------------------------------------------------------------------------

const N wake{"Wake gently. Before getting up, become aware that a new day has been given to you and that the Creator "
             "stands over you.",
             "He slept on his side rather than flat on his back or face, as the Sages advised for health; one who says "
             "Shema lying down lies on his side too. Now he lies still for a moment before anything else.",
             "Revised 1 · Siddur Torah Or · Shulchan Aruch HaRav 63:1 · Mishneh Torah, De’ot 4:5 · Article, Sleeping position"};

const N reflect{"Modeh Ani is said at once on waking, still in bed and before washing. It holds no Divine Name, so "
                "unwashed hands do not hold it back.",
                "Take a moment first to remember before Whom you are lying. Chabad custom is to say it straight away, "
                "with a thankful heart.",
                "Revised 1 · Siddur Torah Or · Sefer HaMinhagim · Article, Saying Modeh Ani in bed · HaYom Yom, 5 "
                "Tishrei"};

const N bedCup{"The cup and basin were set beside the bed the night before, so you can wash before walking about. Lift "
               "the cup with your right hand.",
               "Until the hands are washed, do not touch the eyes, mouth, nose or ears. Chabad custom prepares the water "
               "within reach so the first washing comes before the first steps.",
               "Revised 1 · Revised 4 · First 4 · Article, Chabad morning washing · Preparing the water by the bed"};

const N rise{"Now you can stand and walk. Keep your head covered and carry the basin without touching the used water.",
             "Here the blessing waits until after the WC. If you have no need to go and will not go for some time, the "
             "Siddur says to bless after the first washing.",
             "Revised 2:6 · First 4:8–9 · Seder HaNetilah"};

const N drain{"The used washing water may not be put to any use. Pour it where no one walks; here it goes straight "
              "down the drain.",
              "Pour low and steadily so it does not splash onto you or the floor. Rinse the basin before you set it "
              "back in its place.",
              "First 4:8–9 · Article, Chabad morning washing · Article, Morning washing"};

const N freshenMouth{"Rinse your mouth with fresh water and spit it out before the morning blessings.",
                     "Chabad custom rinses the mouth first, so that the mouth that speaks words of praise is clean. On "
                     "fast days the rules for rinsing are different.",
                     "First 4 · Sefer HaMinhagim · Article, Chabad morning washing · HaYom Yom, 22 Menachem Av"};

const N freshenFace{"Wash your face with both hands, then dry it well with the towel.",
                    "The blessing for removing sleep from the eyes recalls this morning wash. Washing the face honours "
                    "the Creator, in whose image we were made.",
                    "First 4 · First 46 · Article, Morning washing · Article, Chabad morning washing"};

const N wc{"Go to the WC before the blessings. Behave modestly inside, and do not think about Torah or say sacred "
                 "words there.",
                 "Afterwards wash your hands again. In Chabad custom this second washing carries the blessing Al "
                 "Netilat Yadayim, followed by Asher Yatzar.",
                 "Revised 3 · First 4 · First 6 · First 85 · Article, Chabad morning washing"};

const N refill{"Fill the cup with clean water outside the bathroom. The washing that carries the blessing is poured "
               "from a vessel.",
               "Hold the cup firmly by its handles. Holding the vessel with a towel is the Chabad custom when washing "
               "before a meal; the morning washing does not call for it.",
               "Seder HaNetilah · First 4 · First 6 · Article, Chabad morning washing · Daat, Holding the cup with "
               "a towel"};

const N dryRub{"Some rub the wet hands together three times, keeping the fingers straight.",
               "This is a Kabbalistic practice brought in the Kaf HaChayim, which some follow. It is not part of the "
               "order of washing in the Siddur; one who does not keep it dries the hands straight away.",
               "Kaf HaChayim 4 · Article, Chabad morning washing"};

const N dryHands{"Dry both hands completely with the towel. Then raise them apart to temple height.",
                 "In Chabad practice the hands are already dry when the blessing begins. Keep them apart, fingers up, "
                 "as you say Al Netilat Yadayim.",
                 "Sefer HaMinhagim, Birkot HaShachar · Ask the Rav, Hands during the blessing · Article, Chabad "
                 "morning washing"};

const N choosePlace{"Choose where to change: under the sheet at the bed, or behind the closed door of the shower room. "
                    "Either way, change modestly.",
                    "Even alone one does not stand uncovered. The whole world is full of His glory, and modesty is kept "
                    "where no one else can see.",
                    "Revised 2:1–4 · Article, Changing modestly"};

const N checkBath{"Take one change of clothes from the wardrobe. Check that every piece is right side out, with the "
                  "seams inside.",
                  "Take everything into the shower room at once, so you need not come out half dressed.",
                  "First 2:3 · Revised 2"};
const N checkBed{checkBath.law,
                 "Lay the clothes within reach of the bed, so you can dress under the sheet without getting up.",
                 checkBath.source};

const N afterBath{"After touching covered skin, wash the fingers to where they meet the palm. Take more water and rub "
                  "both palms together.",
                  "Use the outside sink after leaving the shower room. This wash before prayer needs no cup or new "
                  "blessing.",
                  "First 4:18 · Seder HaNetilah"};
const N afterBed{afterBath.law,
                 "Your hands touched bare feet or covered skin under the sheet. This wash before prayer needs no cup or "
                 "new blessing.",
                 afterBath.source};

const N clean{"Touching shoes calls for washing the hands. Pour water over both hands at the sink.",
              "This wash needs no cup order and no blessing. It keeps the hands clean for prayer and for the Torah "
              "blessings ahead.",
              "First 4:18 · When to wash hands · Seder HaNetilah"};

const N pack{"Pack a towel for the mikveh. He will immerse before the morning prayer.",
             "Immersing before prayer is a valued Chassidic custom. The morning blessings are already said at home, so "
             "the walk can begin.",
             "First 89 · First 88 · Article, Morning blessings at home"};

const N door{"There is time for Shema and prayer. Leave early enough to say Shema in its proper time.",
             "As you go out, touch the mezuzah and kiss your fingers. Meeting it at the door recalls the oneness of the "
             "Creator, who guards the home.",
             "First 46 · First 58 · Article, Touching the mezuzah · Mishneh Torah, Mezuzah 6:13 · Likkutei Sichot, "
             "On the mezuzah"};

const N ready{"You are dressed, the morning blessings are said and the towel is packed. Tallit, tefillin and Shema wait "
              "for the prayer.",
              "First the mikveh, then prayer at its time. Preparing body and mind before prayer follows Chassidic "
              "custom.",
              "First 25 · First 58 · First 88 · First 89 · Bava Kamma 82a"};

// ---- Pours -----------------------------------------------------------------------------------

const N bedside[6] = {
    {"Pass the cup from your right hand to your left. Pour onto the right hand first, from the fingertips through the "
     "wrist.",
     "The Zohar associates the right with kindness and the left with judgment. Giving the right precedence expresses "
     "how kindness can temper judgment.",
     "First 4:7, 10 and note 47 · Seder HaNetilah"},
    {"Take the cup back in your right hand and pour onto the left hand, covering it up to the wrist.",
     "Each hand is washed in turn rather than three times at once. The alternation is itself part of the washing.",
     "Seder HaNetilah · First 4:7 · Washing alternately"},
    {"Pass the cup to your left hand again and pour the second time over the right hand.",
     "The Kabbalists teach that the impurity of the night rests on the hands until they are washed three times, "
     "alternately.",
     "First 4 · Shaar HaKavanot · Article, Chabad morning washing"},
    {"Take the cup in your right hand and pour the second time over the left hand.",
     "Keep the washed hand away from the unwashed one and from the water in the basin.",
     "First 4 · Seder HaNetilah"},
    {"Pass the cup to your left hand and pour the third time over the right hand.",
     "Three pours on each hand, one hand after the other, is the order set out in the Siddur and kept by Chabad.",
     "Seder HaNetilah · First 4:7 · Article, Chabad morning washing"},
    {"Pour the third time over the left hand. The bedside washing is complete; set the cup down.",
     "No blessing yet: it is said after the WC, at the second washing, together with Asher Yatzar.",
     "First 4 · First 6 · Seder HaNetilah"},
};

const N sink[6] = {
    {"Take the cup in your right hand and pass it to your left. Pour over the right hand, fingertips through the "
     "wrist.",
     "This washing, after the WC, is the one that carries the blessing. The same order of pours is kept.",
     "Seder HaNetilah · First 4 · First 6 · Article, Chabad morning washing"},
    {"Take the cup back in your right hand and pour over the whole left hand.",
     "Let the water cover the whole hand each time. Water over the fingers alone is not enough here.",
     "Seder HaNetilah · First 4 · Sefer HaMinhagim"},
    {"Pass the cup to your left hand and pour the second time over the right hand.",
     "Keep your mind on the washing. Do not break off for conversation between the washing and its blessing.",
     "First 6 · Article, Chabad morning washing · Article, Morning washing"},
    {"Take the cup in your right hand and pour the second time over the left hand.",
     "The alternating order follows the Kabbalistic teaching on the morning washing.",
     "Seder HaNetilah · Shaar HaKavanot · Article, Chabad morning washing"},
    {"Pass the cup to your left hand and pour the third time over the right hand.",
     "Three times for each hand completes the morning washing, as at the bedside.",
     "First 4 · First 6"},
    {"Pour the third time over the left hand and set the cup down.",
     "Next dry the hands and raise them for the blessing Al Netilat Yadayim. Some first rub them together.",
     "Sefer HaMinhagim, Birkot HaShachar · Seder HaNetilah"},
};

// ---- Garment steps ---------------------------------------------------------------------------

const N setupBath{"Close the bathroom door and draw the screen by the shower before you change.",
                  "A closed room is private, yet you still change one piece at a time and keep your head covered.",
                  "Article, Changing modestly · Revised 2"};
const N setupBed{"Set the clothes beside the bed, within reach. Get under the sheet before you change.",
                 "Changing under a cover keeps the body covered even in private, as the whole world is full of His "
                 "glory.",
                 "Revised 2:1–4 · Article, Changing modestly"};

const N sockOffBath{"Behind the screen, take off the left sock first.",
                    "When removing, the left comes off first, so that the right stays covered longer.",
                    "Revised 2 · Shabbat 61a · Article, Order of dressing"};
const N sockOffBed{"Under the sheet, take off the left sock first.", sockOffBath.custom, sockOffBath.source};

const N garments[15] = {
    {},  // step 0 depends on the route
    {"Take off the right sock. Both feet are now bare under the sheet.",
     "Honouring the right means it is the last to be uncovered and the first to be dressed.",
     "Revised 2 · Shabbat 61a"},
    {"Slip the left leg out of the pajama bottoms first.",
     "Here the undressing runs from the feet upward, a choice of this scene; the rule itself is that the left comes "
     "off before the right.",
     "Shabbat 61a · Article, Order of dressing"},
    {},  // step 3 depends on the route
    {"Slip your left arm out of the pajama sleeve. Your kippah and tallit katan stay on.",
     "You slept in the tallit katan and keep it on under the day shirt, so you are never without tzitzit.",
     "Revised 2 · First 8 · Shabbat 61a"},
    {"Slip out of the right sleeve and set the pajama shirt aside.",
     "The night clothes are now off, left before right. Here dressing begins from the top, a choice of this scene; "
     "the rules are right before left, and the shirt goes on without uncovering the body.",
     "Revised 2 · Article, Order of dressing"},
    {"Check that the shirt is right side out. Gather both sides in your right hand, then pass the left side behind you "
     "to the left hand.",
     "The left receives from the right. In the Kabbalistic practice each garment is put on by itself.",
     "First 2:3 · Shaar HaKavanot · Revised 2"},
    {"Put your right arm into the right sleeve first.",
     "Whenever dressing, the right side comes first, because the right is the more honoured.",
     "Revised 2 · Shabbat 61a"},
    {"Put your left arm into the left sleeve. Finish the shirt before taking the trousers.",
     "Each garment is finished before the next is taken, one at a time.",
     "Revised 2 · Shaar HaKavanot"},
    {"Lay the right side over the left, then fasten the buttons.",
     "Right over left lets kindness cover judgment, the same idea that orders the washing.",
     "Revised 2 · Article, Right and left in dressing"},
    {"Check the seams of the trousers. Gather both legs together in your right hand.",
     "Gathering first lets the right leg go in first, while the left side waits in the left hand.",
     "First 2:3 · Shaar HaKavanot"},
    {"Put your right foot through the right trouser leg first.",
     "Here too the right side leads, as with the shirt above.",
     "Revised 2 · Shabbat 61a"},
    {"Put your left foot through the left trouser leg and finish putting on the trousers.",
     "The trousers are done before the socks, one garment at a time.",
     "Revised 2 · Shaar HaKavanot"},
    {},  // step 13 depends on the route
    {"Put on the left sock. Then stay covered and wash your hands.",
     "You touched covered parts of the body while dressing, so the hands are washed before prayer.",
     "Revised 2 · Shabbat 61a"},
};

const N pantsOutBath{"Free your right leg and set the pajama bottoms aside. Both legs are now out before you take off the "
                     "next garment.",
                     "Finish changing inside the private shower room. The ordinary rules for covering up apply again "
                     "when you leave.",
                     "Revised 2:1–4 · Shabbat 61a"};
const N pantsOutBed{pantsOutBath.law,
                    "Keep the sheet in place until your day clothes are on. Modesty also applies when no one else can "
                    "see you.",
                    pantsOutBath.source};

const N sockOnBath{"Put on the right sock first, then the left.",
                   "Finish dressing behind the screen. Clean socks go on before the shoes.",
                   "Revised 2 · Shabbat 61a"};
const N sockOnBed{sockOnBath.law, "Keep your feet under the sheet while you put on the socks. Clean socks go on before "
                                  "the shoes.",
                  sockOnBath.source};

// ---- Fringe corners and shoe steps -----------------------------------------------------------

const N fringes[4] = {
    {"Separate the strings of the front right corner. Check that all eight ends are whole and the knots are firm, up "
     "to the cloth.",
     "He slept in his tallit katan, so he checks the strings again in the morning before going on.",
     "First 8 · Article, Checking tzitzit after sleep · Sefer HaMinhagim, Tzitzit diagrams · First 11"},
    {"Check the front left corner the same way: every end whole, every knot in place.",
     "The windings between the double knots, 7, 8, 11 and 13, are the general Ashkenazi custom. The Chabad custom "
     "drawn in Sefer HaMinhagim winds them in groups of three, thirteen groups in all, some of them crossing a knot.",
     "First 8 · Sefer HaMinhagim, Tzitzit diagrams · First 11"},
    {"Check the back right corner. A torn string may make the fringe unfit.",
     "Seeing the tzitzit is meant to bring all the commandments to mind.",
     "First 8 · First 11 · Numbers 15:37–41 · Sefer HaMinhagim, Tzitzit diagrams"},
    {"Check the back left corner. All four corners are now checked.",
     "A man who slept in his tallit katan does not bless on it now; he has it in mind when he blesses on the tallit at "
     "prayer.",
     "First 8 · Sefer HaMinhagim, Tzitzit diagrams · Article, Checking tzitzit after sleep · First 11 · HaYom "
     "Yom, 14 Sivan"},
};

const N shoes[4] = {
    {"Put on the right shoe first, but do not tie it yet.",
     "The right is honoured in putting on. A left-handed man has his own question about the order of tying.",
     "Revised 2:4 · Shaar HaKavanot · Ask the Rav, A left-handed case"},
    {"Put on the left shoe. Both shoes should be on before you tie either one.",
     "With slip-on shoes, putting on the right and then the left completes the sequence. This pair has laces.",
     "Revised 2:4"},
    {"Tie the left shoe first.",
     "Tying honours the left, because the tefillin are tied on the left arm.",
     "Revised 2:4 · First 27 · Shabbat 61a · Ask the Rav, A left-handed case"},
    {"Tie the right shoe. The shoes are on and tied in order.",
     "Right first in putting on, left first in tying: each side is given its honour.",
     "Revised 2:4 · Shabbat 61a · Ask the Rav, A left-handed case · Shulchan Aruch 2:4"},
};

// ---- Passage notes ---------------------------------------------------------------------------

const std::map<std::string, N, std::less<>>& Passages() {
    static const std::map<std::string, N, std::less<>> notes = {
        {"modeh_ani",
         {"Say Modeh Ani while still in bed, before washing: thanks to the living King who has returned your soul with compassion. "
          "Pause briefly between “with compassion” and “great is Your faithfulness.”",
          "No impurity in the world can defile a Jew's Modeh Ani, so it is said even before the hands are washed. "
          "Many bring the palms together and bow the head slightly while saying it, a gesture of thanks; no posture "
          "is required.",
          "Revised 1 · Sefer HaMinhagim · Siddur Torah Or · Article, How to hold the hands · HaYom Yom, 11 "
          "Shevat"}},
        {"netilas_yodayim",
         {"With the hands dry and raised apart, bless: “who has sanctified us with His commandments and commanded us "
          "concerning the washing of the hands.”",
          "The hands are lifted to temple height, as in the verse “Lift up your hands in holiness.” At a meal Chabad "
          "practice holds them differently.",
          "Sefer HaMinhagim, Birkot HaShachar · Ask the Rav, Hands during the blessing · Shaar HaKavanot · Article, "
          "Chabad morning washing"}},
        {"asher_formed",
         {"Asher Yatzar thanks the Creator who formed man with wisdom and made in him openings and hollows.",
          "It is said after every use of the WC; in the morning it follows the blessing on washing.",
          "First 6 · First 7 · Siddur Torah Or, Birkot HaShachar"}},
        {"asher_life",
         {"If one of them were opened or one were blocked, it would be impossible to survive and stand before You.",
          "Say it slowly. The health of the body, taken for granted, is a daily gift.",
          "Siddur Torah Or, Birkot HaShachar · Shaar HaKavanot · First 6"}},
        {"asher_healer",
         {"The blessing closes: who heals all flesh and does wonders.",
          "The wonder is the soul's bond with the body, held together each day.",
          "First 6 · Shaar HaKavanot · Siddur Torah Or, Birkot HaShachar"}},
        {"soul_pure",
         {"Elokai Neshamah begins: the soul You placed in me is pure.",
          "Whatever happened yesterday, the soul itself is untouched. Each morning it is given back pure.",
          "First 6 · Shaar HaKavanot · Siddur Torah Or, Birkot HaShachar · Elokai Neshamah, the soul’s purity"}},
        {"soul_life",
         {"You created it, You formed it, You breathed it into me, and You guard it within me.",
          "One day You will take it and return it in the time to come. Sleep, the Sages say, is a sixtieth of death "
          "(Berachot 57b).",
          "Siddur Torah Or, Birkot HaShachar · Shaar HaKavanot"}},
        {"soul_thanks",
         {"As long as the soul is within me, I give thanks before You, Master of all works and Lord of all souls.",
          "Say the words with their meaning in mind; a blessing said without attention is incomplete.",
          "First 5 · First 6 · Siddur Torah Or, Birkot HaShachar"}},
        {"soul_return",
         {"The blessing closes: who restores souls to dead bodies.",
          "Waking is a daily return of the soul; the blessing thanks for it and points to the revival of the dead.",
          "First 6 · Siddur Torah Or, Birkot HaShachar"}},
        {"discernment",
         {"Bless the One who gave the rooster understanding to tell day from night.",
          "The word for the rooster also means the heart. Give thanks for the mind that knows the morning has come.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Shaar HaKavanot"}},
        {"sight",
         {"Bless the One who opens the eyes of the blind.",
          "The blessing was first said on opening the eyes in the morning. Sight returns after the night.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · First 4"}},
        {"release",
         {"Bless the One who releases the bound.",
          "It was tied to sitting up and moving the limbs freely. Today all the blessings are said in order, together.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Article, Morning blessings at home"}},
        {"upright",
         {"Bless the One who straightens the bowed.",
          "Standing tall is a gift; yet one does not walk about with a haughty bearing or with the head uncovered.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Revised 2:6"}},
        {"clothes",
         {"Bless the One who clothes the naked.",
          "As the body is clothed, so the soul has its garments: thought, speech and action.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Shaar HaKavanot · HaYom Yom, 5 Sivan"}},
        {"strength",
         {"Bless the One who gives strength to the weary.",
          "Rest renews the body's strength each night. Give thanks for the energy to begin again.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Shaar HaKavanot"}},
        {"earth",
         {"Give thanks for the earth spread over the waters. The Sages linked this blessing to first placing the feet "
          "on the ground.",
          "Recall the moment your feet met the floor. The blessing turns something as familiar as firm ground into a "
          "reason for gratitude.",
          "First 46:2–3, 7"}},
        {"steps",
         {"Bless the One who makes firm the steps of man.",
          "Wherever your steps lead today, you are sent there with a purpose.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · HaYom Yom, 10 Tammuz"}},
        {"needs",
         {"Bless the One who has provided me with all my needs.",
          "The Sages tied this blessing to putting on one's shoes. With them a person can go out about his needs.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Article, Morning blessings at home"}},
        {"might",
         {"Bless the One who girds Israel with might.",
          "It was linked to fastening the belt, which divides the heart from the lower body.",
          "Siddur Torah Or, Birkot HaShachar · First 46"}},
        {"glory",
         {"Bless the One who crowns Israel with glory.",
          "It was linked to covering the head. The kippah is a crown of awe worn all day.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Revised 2"}},
        {"jewish",
         {"Bless the One who did not make me a gentile.",
          "Give thanks for being part of the covenant and its commandments.",
          "Siddur Torah Or, Birkot HaShachar · First 46"}},
        {"free",
         {"Bless the One who did not make me a slave.",
          "A free man's time is his own to give to the service of the Creator.",
          "Siddur Torah Or, Birkot HaShachar · First 46"}},
        {"male",
         {"Bless the One who did not make me a woman.",
          "A man gives thanks for the time-bound commandments he is bound to keep. Women say instead: who made me "
          "according to His will.",
          "Siddur Torah Or, Birkot HaShachar · First 46"}},
        {"sleep",
         {"Bless the One who removes sleep from my eyes and slumber from my eyelids.",
          "This long blessing continues with requests for the day. By Chabad custom it is said even by one who did "
          "not sleep all night.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Article, Morning blessings at home"}},
        {"will_torah",
         {"May it be Your will to accustom us to Your Torah and to make us cling to Your commandments.",
          "Torah learning is meant to shape the day, so that one lives with what one learns.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · HaYom Yom, 2 Cheshvan"}},
        {"will_trials",
         {"Do not bring us into sin, nor into trial, nor into disgrace.",
          "Ask for help before the test comes. Recognising a temptation is the first step away from it.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · HaYom Yom, 23 Sivan"}},
        {"will_close",
         {"Keep us far from a bad person and a bad companion; bind us to the good inclination and to good deeds.",
          "Ask also that the inclination be bent to serve the Creator.",
          "Siddur Torah Or, Birkot HaShachar · First 46"}},
        {"will_favor",
         {"Grant us grace, kindness and compassion in Your eyes and in the eyes of all who see us.",
          "The request is for today and every day: to be seen kindly, by Heaven and by people.",
          "Siddur Torah Or, Birkot HaShachar · First 46"}},
        {"will_good",
         {"Bestow good kindness upon us. Blessed are You, who bestows good kindness on His people Israel.",
          "One who hears another finish a blessing answers Amen.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · First 215"}},
        {"guard_people",
         {"May it be Your will to save me today and every day from the insolent and from insolence, from a bad person, "
          "a bad companion and a bad neighbour.",
          "The day is met among people. Ask for protection from those who would harm you.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · Article, Morning blessings at home"}},
        {"guard_speech",
         {"Save me from the evil tongue, from slander and from false testimony.",
          "Harmful speech wounds the speaker, the listener and the one spoken of. Guard your own words too.",
          "Siddur Torah Or, Birkot HaShachar · First 46 · HaYom Yom, 13 Cheshvan"}},
        {"guard_harm",
         {"Save me from the hatred of people, from false accusation, from an unnatural death, from grave illness and from "
          "mishap.",
          "These are dangers no one can fully foresee. The request places them in the Creator's care.",
          "Siddur Torah Or, Birkot HaShachar · First 46"}},
        {"guard_justice",
         {"Save me from a harsh judgment and a harsh opponent, whether a member of the covenant or not.",
          "The request reaches past this world: protection from judgment in the next one too.",
          "Siddur Torah Or, Birkot HaShachar · First 46"}},
        {"torah_words",
         {"Say the blessings on the Torah before any learning: “who commanded us concerning the words of Torah.”",
          "Said in the morning, they count for all the learning of the day.",
          "First 47 · First 46 · Siddur Torah Or, Birkot HaTorah"}},
        {"torah_sweet",
         {"Ask that the words of Torah be sweet in our mouths and in the mouths of all Israel.",
          "Learning is meant to be a delight, not a burden.",
          "First 47 · Siddur Torah Or, Birkot HaTorah"}},
        {"torah_children",
         {"May we and our children all know Your Name and learn Your Torah for its own sake.",
          "Teaching a child begins with the very first letter.",
          "First 47 · Siddur Torah Or, Birkot HaTorah · HaYom Yom, 8 Adar I"}},
        {"torah_teacher",
         {"Blessed are You, who teaches Torah to His people Israel.",
          "The Creator Himself is the teacher whenever the Torah is learned.",
          "First 47 · Siddur Torah Or, Birkot HaTorah"}},
        {"torah_gift",
         {"Bless the One who chose us from all the nations and gave us His Torah: the Giver of the Torah.",
          "The blessing speaks in the present: the Torah is given anew each day.",
          "First 47 · Siddur Torah Or, Birkot HaTorah"}},
        {"kohanim_varnak",
         {"After the Torah blessings, learn at once. The custom is to read the priestly blessing.",
          "“So shall you bless the children of Israel”: the blessing is given in these very words.",
          "Numbers 6:22–27 with Rashi · First 47 · Siddur Torah Or"}},
        {"kohanim_guard",
         {"May the L-rd bless you and guard you.",
          "Rashi explains: may your possessions be blessed, and may you be guarded from those who would take them.",
          "Numbers 6:24 with Rashi · First 47"}},
        {"kohanim_grace",
         {"May the L-rd make His face shine upon you and be gracious to you.",
          "Rashi explains: may He show you a smiling face, and grant you favour.",
          "Numbers 6:25 with Rashi"}},
        {"kohanim_peace",
         {"May the L-rd lift His face toward you and grant you peace.",
          "Rashi explains: may He set aside His anger. Peace is the blessing that holds all the others.",
          "Numbers 6:26 with Rashi"}},
        {"kohanim_name",
         {"They shall place My Name upon the children of Israel, and I will bless them.",
          "The priests speak the blessing; the Creator Himself blesses.",
          "Numbers 6:27 with Rashi · Siddur Torah Or · HaYom Yom, 22 Adar II"}},
        {"eilu_measure",
         {"These have no fixed measure: the corner of the field, the first fruits, the pilgrimage offering, acts of "
          "kindness and the study of Torah.",
          "The Torah sets no measure for them, though the Sages set one for some: the corner of the field, for "
          "instance, is no less than a sixtieth.",
          "Peah 1:1 · Siddur Torah Or"}},
        {"eilu_fruit",
         {"These are things whose fruits a person enjoys in this world, while the principal remains for the World to "
          "Come.",
          "The reward is twofold: some of it is enjoyed now, while the principal is kept for the World to Come.",
          "Siddur Torah Or · Peah 1:1 · Shabbat 127a"}},
        {"eilu_family",
         {"The first of them is honouring father and mother.",
          "Honour begins at home, with those to whom we owe our lives.",
          "Siddur Torah Or · Peah 1:1 · Shabbat 127a"}},
        {"eilu_care",
         {"Acts of kindness, coming early to the house of study, welcoming guests, visiting the sick, providing for a bride, "
          "escorting the dead and prayer with attention.",
          "Do not wait for a great deed: a single act of kindness matters.",
          "Siddur Torah Or · Shabbat 127a · HaYom Yom, 5 Iyar"}},
        {"eilu_peace",
         {"Bringing peace between a person and his friend, and between husband and wife; and the study of Torah equals "
          "them all.",
          "Torah study is great because it leads to action.",
          "Siddur Torah Or · Peah 1:1 · Kiddushin 40b"}},
    };
    return notes;
}

}  // namespace

const StudyNote& GeneralStudy() { return general; }

const StudyNote& PrayerStudy(std::string_view key) {
    const auto& notes = Passages();
    const auto it = notes.find(key);
    return it != notes.end() ? it->second : general;
}

std::vector<std::string> PrayerStudyKeys() {
    std::vector<std::string> keys;
    for (const auto& [key, note] : Passages()) keys.push_back(key);
    return keys;
}

const StudyNote& BedsideStudy(int index) { return index >= 0 && index < 6 ? bedside[index] : general; }
const StudyNote& SinkStudy(int index) { return index >= 0 && index < 6 ? sink[index] : general; }

const StudyNote& ClothingStudy(int index, bool bathroom) {
    switch (index) {
        case -1: return bathroom ? setupBath : setupBed;
        case 0: return bathroom ? sockOffBath : sockOffBed;
        case 3: return bathroom ? pantsOutBath : pantsOutBed;
        case 13: return bathroom ? sockOnBath : sockOnBed;
        default: return index >= 0 && index < 15 ? garments[index] : general;
    }
}

const StudyNote& FringeStudy(int index) { return index >= 0 && index < 4 ? fringes[index] : general; }
const StudyNote& ShoeStudy(int index) { return index >= 0 && index < 4 ? shoes[index] : general; }

const StudyNote& StageStudy(Stage stage, int index, bool bathroom) {
    switch (stage) {
        case Stage::Wake: return wake;
        case Stage::Reflect: return reflect;
        case Stage::BedCup: return bedCup;
        case Stage::Rise: return rise;
        case Stage::Drain: return drain;
        case Stage::Freshen: return index == 0 ? freshenMouth : freshenFace;
        case Stage::Bathroom: return wc;
        case Stage::Refill: return refill;
        case Stage::Dry: return index == 0 ? dryRub : dryHands;
        case Stage::ChoosePlace: return choosePlace;
        case Stage::CheckClothes: return bathroom ? checkBath : checkBed;
        case Stage::AfterDress: return bathroom ? afterBath : afterBed;
        case Stage::Clean: return clean;
        case Stage::Pack: return pack;
        case Stage::Door: return door;
        case Stage::Ready: return ready;
        default: return general;
    }
}

}  // namespace devezer
