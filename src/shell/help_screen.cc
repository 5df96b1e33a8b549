/*
 * Builds the program's title line and draws the colour help screen. The wording sits in two
 * constant tables of steps, which one loop plays onto the console in order, so moving an entry
 * moves its text on the screen. StartAndDispatch draws the screen before it looks up RA or takes
 * the board lock, so help needs no board.
 */
#include "shell/help_screen.h"

#include "shell/color_text.h"
#include "shell/version.h"

namespace keldrix {

// The fixed text takes 43 characters, 11 before the version and 32 behind it, which leaves the
// version 10 of the 53.
std::string Banner() {
  return "\xFE KELDRIX v" + std::string(kVersion) + " - RemoteAccess file area editor";
}

namespace {

// The stamp's 27 characters, written from here, end exactly at column 80 (54 + 27 - 1).
constexpr int kStampColumn = 54;

// One step of the help screen: the column the cursor moves to first (0 for
// none) and the text that WriteColorText writes there.
struct HelpText {
  int column;
  const char* text;
};

constexpr HelpText kUsageTexts[] = {
    {0, "^05\xFE^07 Usage#1^08:^03 Keldrix.Exe MAKE  "},
    {0, "^08(^03TargetFile^08) (^03/DeFlag^08) (^03/Small^08)^LN"},
    {0, "^05\xFE^07 Usage#2^08:^03 Keldrix.Exe USE   "},
    {0, "^08(^03SourceFile^08) (^03/DeFlag^08) (^03/B^08)^LN"},
    {0, "^05\xFE^07 Usage#3^08:^03 Keldrix.Exe RENUM ^08(^03SourceFile^08)"},
    {0, "^04 <- must be a ^12FULL^04 listing!^LN"},
};

// A left text without ^LN leaves its row open for the right one, so it must end before that
// column: the AreaName text shows 42 characters from column 3 and ends at 44, clear of 49. The
// colour takes two digits, so ^111 is colour 11 and then the digit 1.
constexpr HelpText kColumnTexts[] = {
    {3, "^11A#      ^08 =^03 areanumber (not changeable)"},
    {49, "^11G1^08 =^03 alternate groupnumber 1^LN"},
    {3, "^11AreaName^08 =^03 how the area is/should be named"},
    {49, "^11G2^08 =^03 alternate groupnumber 2^LN"},
    {3, "^11G#      ^08 =^03 groupnumber"},
    {49, "^11G3^08 =^03 alternate groupnumber 3^LN^LN"},
    {3, "^11DLsec^08/^11LSsec^08/^11ULsec ^08=^03 download/list/upload security-level^LN^LN"},
    {3, "^11D-A^08/^11L-A^08/^11U-A"},
    {0, "^08 =^03 download/list/upload flags A ^08(same for the B, C and D flags)^LN"},
    {14, "^00 ^LN"},
    {3, "^111 ^08=^03 newfile scan"},
    {30, "^11Cst  ^08=^03 default cost^LN"},
    {3, "^112 ^08=^03 dupe scan"},
    {30, "^11Dev  ^08=^03 fixed^08-^03media device ^08(see Ra.Doc)^LN"},
    {3, "^113 ^08=^03 CD^08-^03Rom area"},
    {30, "^11Age  ^08=^03 minimum age required^LN"},
    {3, "^114 ^08=^03 free files"},
    {30, "^11DL!  ^08=^03 # days to keep files since last download^LN"},
    {3, "^115 ^08=^03 long descriptions"},
    {30, "^11FD!  ^08=^03 # days to keep files since filedate^LN"},
    {3, "^116 ^08=^03 direct download"},
    {30, "^11Arc  ^08=^03 archive format^LN"},
    {3, "^117 ^08=^03 PW^08-^03protect upload"},
    {30, "^11Upld ^08=^03 alternate upload area^LN"},
    {3, "^118 ^08=^03 scan uploads"},
    {30, "^11Move ^08=^03 area to move old files to^LN"},
    {3, "^119 ^08=^03 area in ALL groups"},
    {30, "^11FilePath ^08=^03 path to the files ^08(in area)^LN"},
};

template <size_t N>
void WriteHelpTexts(Console& console, const HelpText (&texts)[N]) {
  for (const HelpText& step : texts) {
    // With 0 the text goes on where the last one stopped, as the second half of a usage row does.
    if (step.column != 0) console.MoveToColumn(step.column);
    WriteColorText(console, step.text);
  }
}

}  // namespace

void WriteHelpScreen(Console& console) {
  console.ClearScreen();
  SetColor(console, 11);
  WriteText(console, Banner());
  SetColor(console, 7);
  console.MoveToColumn(kStampColumn);
  WriteText(console, "Compiled: 17-03-98 / 14:30u");
  // The stamp and the rule fill their rows to column 80.
  console.KeepRowEnd();
  SetColor(console, 3);
  WriteHelpTexts(console, kUsageTexts);
  WriteTitleRule(console, "list format explanation");
  console.KeepRowEnd();
  WriteHelpTexts(console, kColumnTexts);
}

}  // namespace keldrix
