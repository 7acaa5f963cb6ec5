// The direct network's banner and medium-rectangle controllers.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/admob_fixture.h"

namespace ads::test {
namespace {

using test::PrintTo;

using services::AdPosition;
using services::DirectBannerSize;
using services::DirectBannerView;

struct BannerCase {
  const char* name;
  AdFormat format;
  const char* unit;
  DirectBannerSize size;
  AdPosition position;
  const char* loading;
  // An eCPM is the price of a thousand impressions, so 0.5 dollars gives 0.0005 dollars for one,
  // or 500 micros. The rectangle's 1.5 dollars gives 1500.
  const char* paid;     // the whole line, with the value in micros
  // Written as a float widened to double because the record is compared for exact equality, and
  // 0.0005f widened is not the same number as the double 0.0005.
  double revenue;       // of one impression, as the attribution record carries it
  bool marksAvailable;  // the loaded notification sets the available flag
  bool movesBannerBar;  // show and hide switch the mediation wrapper's BannerBar
};

// The quick settings' eCPMs: banner 0.5, medium rectangle 1.5 dollars.
const BannerCase kBanner{"Banner",
                         AdFormat::Banner,
                         kAdmobBannerUnit,
                         DirectBannerSize::Banner,
                         AdPosition::BottomCenter,
                         "Loading banner ad.",
                         "Banner view paid 500 USD.",
                         static_cast<double>(0.0005f),
                         true,
                         true};
// The rectangle shares the banner's log wording, so the paid line begins with "Banner view" here
// as well. Unlike the banner, loading does not mark it available and showing or hiding it leaves
// the BannerBar alone.
const BannerCase kMRec{"MRec",
                       AdFormat::MRec,
                       kAdmobMRecUnit,
                       DirectBannerSize::MediumRectangle,
                       AdPosition::BottomLeft,
                       "Loading MRec ad.",
                       "Banner view paid 1500 USD.",
                       static_cast<double>(0.0015f),
                       false,
                       false};

// Runs the same tests on both controllers by forwarding each helper to the one the case names. The
// controllers must exist, so startDirect comes before any of these calls.
class DirectBanners : public AdmobTest, public ::testing::WithParamInterface<BannerCase> {
 protected:
  bool isBanner() const { return GetParam().format == AdFormat::Banner; }
  void load() { isBanner() ? banner().LoadAd() : mrec().LoadAd(); }
  void show() { isBanner() ? banner().ShowBanner() : mrec().ShowMRec(); }
  void hide() { isBanner() ? banner().HideBanner() : mrec().HideMRec(); }
  bool available() {
    return isBanner() ? banner().IsAdmobBannerAvailable() : mrec().IsAdmobMrecAvailable();
  }
  // Returns a reference to the controller's own pointer, null until the first load. A test that
  // outlives the controller has to copy it.
  const std::shared_ptr<DirectBannerView>& view() {
    return isBanner() ? banner().bannerView() : mrec().mrecView();
  }

  // An initialised run with the mediation wrapper and its inactive banner backdrop.
  engine::GameObject& startWithBackdrop() {
    // The backdrop is created inactive and attached to the wrapper before the direct network is
    // initialised, so that any later change to it comes from the controller's show and hide.
    Options options;
    options.withMediation = true;
    startDirect(options);
    auto& bar = engine->createObject("BannerBar");
    bar.setActive(false);
    wrapper().BannerBar = &bar;
    initialiseDirect();
    return bar;
  }
};

TEST_P(DirectBanners, LoadCreatesTheViewOnceAndReportsEachNotificationOnce) {
  const BannerCase& c = GetParam();
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  logs.clear();
  load();
  // Issued before any frame has run, so both loads are in flight together. One view is created,
  // two requests are logged, and two loaded notifications follow, but only one impression is paid.
  load();  // a second request loads the same view again
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->adUnitId(), c.unit);
  EXPECT_EQ(view()->size(), c.size);
  EXPECT_EQ(view()->banner().position(), c.position);
  EXPECT_EQ(logs.count("Creating banner view"), 1);
  EXPECT_EQ(logs.count(c.loading), 2);
  EXPECT_FALSE(logs.contains("Destroying banner view."));
  EXPECT_FALSE(available());

  // The extra frame takes the run past the simulated latency, so both loads have finished when the
  // counts are read.
  runFor(directNet().settings().loadLatencySeconds + kFrame);
  EXPECT_TRUE(view()->banner().visible());
  EXPECT_EQ(available(), c.marksAvailable);
  EXPECT_EQ(logs.count("Banner view loaded an ad with response : "), 2);
  EXPECT_NE(lineStartingWith("Banner view loaded an ad with response : ").find(c.unit),
            std::string::npos);
  // One impression, however many loads: reported once, not once per load.
  EXPECT_EQ(logs.count("Banner view recorded an impression."), 1);
  EXPECT_EQ(logs.count(c.paid), 1);
  const auto records = revenueRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["parameters"]["ad_unit"], c.unit);
  EXPECT_EQ(records[0]["parameters"]["revenue"].get<double>(), c.revenue);
}

// The view is created even though its load fails, which is why it can be dereferenced at the end;
// it is merely neither visible nor marked available.
TEST_P(DirectBanners, LoadFailureIsLoggedAndLeavesItUnavailable) {
  const BannerCase& c = GetParam();
  startDirect();
  direct().setFill(c.format, false);
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  load();
  runFor(2);
  EXPECT_TRUE(logs.contains("Banner view failed to load an ad with error : no fill"));
  EXPECT_FALSE(available());
  EXPECT_FALSE(view()->banner().visible());
}

TEST_P(DirectBanners, ShowAndHideAnExistingView) {
  const BannerCase& c = GetParam();
  engine::GameObject& bar = startWithBackdrop();
  hide();  // no view yet: nothing
  EXPECT_FALSE(logs.contains("Hide banner view."));

  load();
  runFor(1);
  ASSERT_TRUE(view()->banner().visible());
  // The bar is set to the opposite of what the banner should leave behind, here and before show().
  // A banner case must flip it each time, while the rectangle case must leave it as the test set
  // it.
  bar.setActive(true);
  hide();
  EXPECT_EQ(logs.count("Hide banner view."), 1);
  EXPECT_FALSE(view()->banner().shown());
  EXPECT_EQ(bar.activeSelf(), !c.movesBannerBar);

  bar.setActive(false);
  show();
  EXPECT_EQ(logs.count("Show banner view."), 1);
  EXPECT_TRUE(view()->banner().visible());
  EXPECT_EQ(bar.activeSelf(), c.movesBannerBar);
}

TEST_P(DirectBanners, NotificationsAfterTheControllerIsGoneDoNothing) {
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  load();
  // A copy, not a reference: it keeps the view alive after its controller is destroyed, so the
  // pending load can still complete and notifications can still be raised on it.
  const std::shared_ptr<DirectBannerView> loading = view();
  if (isBanner()) {
    engine->destroy(banner());
  } else {
    engine->destroy(mrec());
  }
  frames(1);
  runFor(2);
  // Raised by hand because the simulated view never sends it by itself. Together with the load
  // that finishes during the two seconds, it checks that the handlers ignore a controller that no
  // longer exists.
  loading->events.fullScreenContentOpened();
  EXPECT_FALSE(logs.contains("Banner view loaded an ad"));
  EXPECT_FALSE(logs.contains("Banner view paid"));
  EXPECT_FALSE(logs.contains("Banner view full screen content opened."));
  EXPECT_TRUE(revenueRecords().empty());
}

INSTANTIATE_TEST_SUITE_P(Views, DirectBanners, ::testing::Values(kBanner, kMRec),
                         [](const auto& info) { return std::string(info.param.name); });

// ShowMRec with no view acts as a load, whereas HideMRec with no view does nothing. The rectangle
// becomes visible once loaded, while MrecAvailable stays false, so that flag does not tell whether
// it is on screen.
TEST_F(AdmobTest, TheFirstMediumRectangleShowCreatesAndLoadsTheView) {
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  mrec().ShowMRec();
  ASSERT_NE(mrec().mrecView(), nullptr);
  EXPECT_EQ(logs.count("Loading MRec ad."), 1);
  runFor(1);
  EXPECT_TRUE(mrec().mrecView()->banner().visible());
  EXPECT_FALSE(mrec().MrecAvailable);
  mrec().ShowMRec();  // now an existing view: shown, not loaded again
  EXPECT_EQ(logs.count("Loading MRec ad."), 1);
  EXPECT_EQ(logs.count("Show banner view."), 1);
}

// A click alone does not set bannerShowing. Opening full-screen content sets it, and closing that
// content leaves it set.
TEST_F(AdmobTest, BannerFullScreenContentMarksItShowingForGood) {
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  banner().LoadAd();
  runFor(1);
  // The simulated view has no click-through of its own: its notifications are raised here.
  services::DirectAdEvents& events = banner().bannerView()->events;
  events.clicked();
  EXPECT_FALSE(banner().bannerShowing);
  events.fullScreenContentOpened();
  EXPECT_TRUE(banner().bannerShowing);
  events.fullScreenContentClosed();
  EXPECT_TRUE(banner().bannerShowing);
  for (const char* line : {"Banner view was clicked.", "Banner view full screen content opened.",
                           "Banner view full screen content closed."}) {
    EXPECT_EQ(logs.count(line), 1) << line;
  }
}

TEST_F(AdmobTest, BannersWithoutAnAdUnitAreRefused) {
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  // The identifiers are emptied after initialisation and before the first request. Both
  // controllers then warn and return before creating a view, the rectangle through ShowMRec, since
  // that is its path to a first load.
  banner().BannerId.clear();
  mrec().MRecId.clear();
  banner().LoadAd();
  mrec().ShowMRec();
  EXPECT_EQ(banner().bannerView(), nullptr);
  EXPECT_EQ(mrec().mrecView(), nullptr);
  EXPECT_TRUE(
      logs.contains("direct banner's ad-unit identifier is empty", engine::LogLevel::Warning));
  EXPECT_TRUE(logs.contains("direct medium rectangle's ad-unit identifier is empty",
                            engine::LogLevel::Warning));
}

}  // namespace
}  // namespace ads::test
