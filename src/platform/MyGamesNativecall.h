#pragma once

// Asks the app's Java side to open the maker's other games or the store's review page; what
// opening means is the Java side's business. Called on the main thread when a row is picked. When
// the Java class or method is missing, nothing happens (the bridge logs the lookup).
class MyGamesNativecall {
public:
    MyGamesNativecall() = delete;

    static void accessSolitaire();
    static void accessSpider();
    static void accessFreecell();
    static void accessReviewPage();
};
