// The player profile window with its messages, and the rating prompt with
// the review service stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/menus/menu_panels.h"
#include "content/ui_builder.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "menus/player_profile_window.h"
#include "menus/rate_us_manager.h"
#include "services/in_app_review.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"

namespace menus {
namespace {

using game::SaveData;

// --- Profile ---------------------------------------------------------------------

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SaveData::Instance is shared by the whole process, so a new save here keeps ProfileOneTime
    // and the name of one test out of the next. The table-driven test below calls SetUp() again
    // for each row for the same reason.
    SaveData::Instance = std::make_shared<SaveData>();
  }

  // A main-menu visit: the panel built and its first frame run.
  void visit() {
    // The first visit has no canvas to destroy. On later ones the old menu goes first and a frame
    // runs before its successor is built, while the save stays as it was: that is what makes this
    // a second visit and not a fresh start.
    if (canvas) e.destroy(*canvas);
    e.runFrames(1);
    canvas = &content::makeCanvas(e.activeScene(), "Canvas");
    // The panel is built under an inactive canvas, so its components wake only once they are all
    // in place.
    canvas->setActive(false);
    panel = content::buildProfilePanel(*canvas);
    canvas->setActive(true);
    e.runFrames(1);
  }
  PlayerProfileWindow& profile() { return *panel.profile; }
  engine::Text& info() { return *profile().info; }

  engine::Engine e;
  engine::GameObject* canvas = nullptr;
  content::ProfilePanel panel;
};

// The first visit sets ProfileOneTime, and that flag alone tells the second visit to stay closed.
// The name is trimmed and put in capitals for display: "  scout " shows as "SCOUT".
TEST_F(ProfileTest, TheWindowOpensByItselfOnlyOnTheFirstVisit) {
  SaveData::Instance->playerName = "  scout ";
  visit();
  EXPECT_TRUE(panel.panel->activeSelf());
  EXPECT_TRUE(SaveData::Instance->ProfileOneTime);
  EXPECT_EQ(profile().playerNameIF->text, "SCOUT");
  EXPECT_EQ(profile().mainmenuPreview->text, "SCOUT");
  visit();
  EXPECT_FALSE(panel.panel->activeSelf());
  EXPECT_TRUE(profile().messageText->gameObject().activeSelf());
  // The preview lies outside the window's own visibility: it has to be filled even on a visit
  // where the window stays shut.
  EXPECT_EQ(profile().mainmenuPreview->text, "SCOUT");
}

// The length is counted after trimming. "  ab  " has six characters but only two that count, so it
// is refused; " abc" has three and is accepted. What is stored is the text as typed, space
// included; trimming and capitals come when the next visit shows it as "ABC".
TEST_F(ProfileTest, NamesShorterThanThreeCharactersAfterTrimmingAreRefused) {
  struct Case {
    const char* typed;
    bool stored;
    const char* message;
    engine::Color color;
    const char* nextVisit;  // the name shown on the next visit
  };
  const std::vector<Case> cases = {
      {"  ab  ", false, PlayerProfileWindow::kNameTooShort, {1, 0, 0, 0}, "PLAYER"},
      {" abc", true, PlayerProfileWindow::kNameSaved, {1, 0.92156863f, 0.015686275f, 0}, "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Gives the row a save with the name "Player" and ProfileOneTime unset, so the window opens by
    // itself in visit().
    SetUp();
    visit();
    profile().playerNameIF->setText(c.typed);
    profile().Save();
    EXPECT_EQ(SaveData::Instance->playerName, c.stored ? c.typed : "Player");
    EXPECT_FALSE(profile().messageText->gameObject().activeSelf());
    EXPECT_EQ(info().text, c.message);
    EXPECT_TRUE(info().gameObject().activeSelf());
    EXPECT_EQ(info().color, c.color);  // starts transparent, then fades in
    // Right after a save the preview holds the raw text, not yet trimmed or in capitals.
    if (c.stored) {
      EXPECT_EQ(profile().mainmenuPreview->text, c.typed);
    }

    e.run(0.4);
    EXPECT_FLOAT_EQ(info().color.a, 1);
    // Together with the 0.4 s above this is 2.2 s after Save(), by which time the message is gone
    // in both rows. Only the accepted name closes the window; a refused one leaves it open for
    // another try.
    e.run(1.5 + 0.3);
    EXPECT_EQ(panel.panel->activeSelf(), !c.stored);  // closes 0.5 s after a save
    EXPECT_FALSE(info().gameObject().activeSelf());

    SaveData::Instance->ProfileOneTime = false;  // to look into the window again
    visit();
    EXPECT_EQ(profile().playerNameIF->text, c.nextVisit);
  }
}

TEST_F(ProfileTest, AnAvatarButtonPreviewsStoresAndSaves) {
  visit();
  ASSERT_GE(profile().avatarSelectBtns.size(), 3u);
  profile().avatarSelectBtns[2]->click();
  // The index counts from zero and the sprite names from one, so button 2 gives "avatar_3".
  EXPECT_EQ(SaveData::Instance->playerAvatarIndex, 2);
  EXPECT_EQ(profile().previewAvatarFrame->sprite, "avatar_3");
  // The window draws colours, not pictures: the preview takes the avatar's
  // colour too, or a click would change nothing to be seen.
  const engine::Color chosen =
      profile().avatarSelectBtns[2]->gameObject().getComponent<engine::Image>()->color;
  EXPECT_EQ(profile().previewAvatarFrame->color, chosen);
  // Looks in the stored text and not in SaveData, to prove that the click itself writes the save.
  // The match depends on the exact spelling, with one space after the colon.
  EXPECT_TRUE(game::prefs::get(e.prefs(), game::PrefKeys::Json).find("\"playerAvatarIndex\": 2") !=
              std::string::npos);
}

// --- Rating prompt -------------------------------------------------------------------

class RateUsTest : public ::testing::Test {
 protected:
  // Has to run before manager() or litStars(), which read the panel it fills in. The prompt's 30 s
  // start counting here.
  RateUsManager& build(bool openWorld = true) {
    engine::GameObject& canvas = content::makeCanvas(e.activeScene(), "Canvas");
    canvas.setActive(false);
    content::RateUsPanelOptions options;
    options.isOpenWorld = openWorld;
    options.timeToShow = 30;
    options.storeAddress = "https://store.example/offroad";
    panel = content::buildRateUsPanel(canvas, options);
    canvas.setActive(true);
    e.runFrames(1);
    return *panel.manager;
  }
  RateUsManager& manager() { return *panel.manager; }
  std::vector<bool> litStars() {
    std::vector<bool> lit;
    for (const auto& star : manager().starsObjects) lit.push_back(star->activeSelf());
    return lit;
  }
  bool shown(const engine::Ref<engine::GameObject>& object) { return object->activeSelf(); }
  bool answered() { return game::prefs::get(e.prefs(), game::PrefKeys::RateUsShown) == 1; }

  engine::Engine e;
  content::RateUsPanel panel;
};

// Each row differs from the first in a single condition, so a failing row names the condition that
// was ignored.
TEST_F(RateUsTest, ThePromptOpensAfterItsTimeOnlyOnlineInTheOpenWorldAndUntilAnswered) {
  struct Case {
    const char* name;
    bool online, openWorld, answeredBefore, opens;
  };
  for (const Case c :
       {Case{"open world", true, true, false, true}, Case{"offline", false, true, false, false},
        Case{"another mode", true, false, false, false},
        Case{"answered before", true, true, true, false}}) {
    SCOPED_TRACE(c.name);
    e.app().setOnline(c.online);
    if (c.answeredBefore) game::prefs::set(e.prefs(), game::PrefKeys::RateUsShown, 1);
    build(c.openWorld);
    // 29 s falls short of timeToShow and the 2 s after it pass it, so the prompt is checked on
    // both sides of 30 s.
    e.run(29);
    EXPECT_FALSE(shown(manager().localReviewPanel));
    e.run(2);
    EXPECT_EQ(shown(manager().localReviewPanel), c.opens);
    // The engine lives on through all rows. The canvas is the scene's first root, and both it and
    // the stored answer must go, or the next row would start with an old prompt or as already
    // answered.
    e.destroy(*e.activeScene().roots().front());
    game::prefs::remove(e.prefs(), game::PrefKeys::RateUsShown);
    e.runFrames(1);
  }
}

TEST_F(RateUsTest, ThreeStarsThankThePlayerAfterTwoSecondsWithoutAReview) {
  build();
  manager().ShowLocalRateUsScreen();
  manager().OnStarClick(3);
  EXPECT_TRUE(answered());
  EXPECT_EQ(litStars(), (std::vector<bool>{true, true, true, false, false}));
  // With game time stopped, only a wait in real time can still end; 1.9 s is just before the two
  // seconds and 2.1 s just after.
  e.setTimeScale(0);  // the wait is in real time
  e.run(1.9);
  EXPECT_FALSE(shown(manager().thankYouScreen));
  e.run(0.2);
  EXPECT_TRUE(shown(manager().thankYouScreen));
  EXPECT_FALSE(shown(manager().localReviewPanel));
  EXPECT_EQ(services::ReviewServiceSettings::Instance().requests, 0);
}

// The name also becomes the suffix of the test's name, so it may hold only letters, digits and
// underscores.
struct ReviewCase {
  const char* name;
  bool failRequest, failLaunch;
  const char* logged;  // "" when the flow succeeds
  int launches;
};
void PrintTo(const ReviewCase& c, std::ostream* os) { *os << c.name; }

class FiveStarsTest : public RateUsTest, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(FiveStarsTest, RunTheReviewFlowAndCloseWithinFourSeconds) {
  const ReviewCase& c = GetParam();
  services::ReviewServiceSettings::Instance().failRequest = c.failRequest;
  services::ReviewServiceSettings::Instance().failLaunch = c.failLaunch;
  engine::LogCapture log;
  build();
  // Only the difference from this count is compared, so addresses opened earlier do not matter.
  const std::size_t opened = e.app().openedUrls().size();
  manager().ShowLocalRateUsScreen();
  // Goes through the fifth star's button and not OnStarClick(5), so the button's wiring is tested
  // too.
  ASSERT_TRUE(panel.root->findChild("LocalReviewPanel/Window/Star5")
                  ->getComponent<engine::Button>()
                  ->click());
  EXPECT_EQ(litStars(), std::vector<bool>(5, true));
  EXPECT_FALSE(shown(manager().localReviewPanel));
  EXPECT_TRUE(shown(manager().loadingImage));
  e.runFrames(10);
  const bool succeeded = *c.logged == '\0';
  // A flow that ends well closes the prompt at its end; a failed one waits for the timer.
  EXPECT_EQ(shown(manager().loadingImage), !succeeded);
  if (!succeeded) {
    EXPECT_TRUE(log.contains(c.logged, engine::LogLevel::Error));
  }
  // A launch that fails still counts as one, while a failed request never gets as far as
  // launching.
  EXPECT_EQ(services::ReviewServiceSettings::Instance().launches, c.launches);
  EXPECT_EQ(e.app().openedUrls().size() - opened, succeeded ? 1u : 0u);
  e.run(4);
  EXPECT_FALSE(shown(manager().loadingImage));
  EXPECT_FALSE(shown(manager().thankYouScreen));
}

INSTANTIATE_TEST_SUITE_P(
    Review, FiveStarsTest,
    ::testing::Values(ReviewCase{"Success", false, false, "", 1},
                      ReviewCase{"RequestFails", true, false, "RequestReviewFlowError", 0},
                      ReviewCase{"LaunchFails", false, true, "LaunchReviewFlowError", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RateUsTest, AReviewThatNeverAnswersStillClosesByTheTimer) {
  // With neither success nor an error reported, nothing but the timer can hide the loading image:
  // still there at 3.9 s, gone at 4.1 s. Four stars are enough to take this path.
  services::ReviewServiceSettings::Instance().neverAnswer = true;
  build();
  manager().OnStarClick(4);
  e.run(3.9);
  EXPECT_TRUE(shown(manager().loadingImage));
  e.run(0.2);
  EXPECT_FALSE(shown(manager().loadingImage));
}

// NoThanks() hides the panel but leaves RateUsShown unwritten, unlike a click on a star, which
// marks the prompt as answered at once.
TEST_F(RateUsTest, NoThanksClosesWithoutAnsweringSoThePromptComesBack) {
  build();
  manager().ShowLocalRateUsScreen();
  manager().NoThanks();
  EXPECT_FALSE(shown(manager().localReviewPanel));
  EXPECT_FALSE(answered());
  manager().ShowLocalRateUsScreen();
  EXPECT_TRUE(shown(manager().localReviewPanel));
}

}  // namespace
}  // namespace menus
