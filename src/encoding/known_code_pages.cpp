/*
 * Holds the fixed table of code pages offered by name and hands it out as a read-only span. Each
 * row joins the names a user may give with the two a converter needs. SystemNameOf picks the iconv
 * name or the Windows number, whichever the built converter understands, so EUC-KR opens as
 * "EUC-KR" or "51949". A new row must fill in both.
 */
#include "known_code_pages.h"

namespace hexlines::encoding_detail {

std::span<const KnownCodePage> KnownCodePages() {
    // UTF-8 first, then the double-byte code pages of East Asia, the Windows
    // code pages of Europe and the Middle East, ISO 8859 and DOS.
    static constexpr KnownCodePage kPages[] = {
        {"UTF-8", "UTF-8", {"UTF8", "65001"}, "UTF-8", 65001},
        {"949", "949 (Korean, Unified Hangul Code)", {"UHC", "KSC5601"}, "CP949", 949},
        {"EUC-KR", "EUC-KR (Korean)", {"EUCKR"}, "EUC-KR", 51949},
        {"932", "932 (Japanese, Shift_JIS)", {"SHIFTJIS", "SJIS", "MSKANJI"}, "CP932", 932},
        {"936", "936 (Simplified Chinese, GBK)", {"GBK"}, "CP936", 936},
        {"950", "950 (Traditional Chinese, Big5)", {"BIG5"}, "CP950", 950},
        {"1250", "1250 (Central European)", {}, "CP1250", 1250},
        {"1251", "1251 (Cyrillic)", {}, "CP1251", 1251},
        {"1252", "1252 (Western European)", {}, "CP1252", 1252},
        {"1253", "1253 (Greek)", {}, "CP1253", 1253},
        {"1254", "1254 (Turkish)", {}, "CP1254", 1254},
        {"1255", "1255 (Hebrew)", {}, "CP1255", 1255},
        {"1256", "1256 (Arabic)", {}, "CP1256", 1256},
        {"1257", "1257 (Baltic)", {}, "CP1257", 1257},
        {"1258", "1258 (Vietnamese)", {}, "CP1258", 1258},
        {"ISO-8859-1", "ISO-8859-1 (Latin-1, Western European)", {"LATIN1", "28591"}, "ISO-8859-1", 28591},
        {"ISO-8859-2", "ISO-8859-2 (Latin-2, Central European)", {"LATIN2", "28592"}, "ISO-8859-2", 28592},
        {"ISO-8859-5", "ISO-8859-5 (Cyrillic)", {"28595"}, "ISO-8859-5", 28595},
        {"ISO-8859-15", "ISO-8859-15 (Latin-9, Western European)", {"LATIN9", "28605"}, "ISO-8859-15", 28605},
        {"KOI8-R", "KOI8-R (Russian)", {"20866"}, "KOI8-R", 20866},
        {"437", "437 (DOS, United States)", {}, "CP437", 437},
        {"850", "850 (DOS, Western European)", {}, "CP850", 850},
    };
    // The array is static, so the span stays valid after the return. A row with fewer than three
    // aliases leaves the rest as empty views, which a loop over them will meet.
    return kPages;
}

}  // namespace hexlines::encoding_detail
