/*
 * Fixes the binary contract between the application, the manager and separately built source
 * plugins. Each call names an operation by data group, data argument type and message, and passes
 * one of the records as an untyped pointer, so both sides must agree on which record belongs to
 * which triplet. The outcome is a return code; after a failure, a status request gives the
 * condition code. The assertions at the end stop the build when a record's layout shifts.
 */
#pragma once
// The TWAIN records, constants and return codes shared by the application, our Data Source
// Manager and the data sources. Declared here from the values the TWAIN standard publishes.
// On this platform TW_STR32 and TW_STR255 hold Pascal strings (a length byte, then the
// characters), pointers are 64-bit and records use natural alignment.

#include <cstddef>
#include <cstdint>

extern "C" {

typedef char TW_INT8;
typedef std::int16_t TW_INT16;
typedef std::int32_t TW_INT32;
typedef std::uint8_t TW_UINT8;
typedef std::uint16_t TW_UINT16;
typedef std::uint32_t TW_UINT32;
// Sixteen bits wide, unlike the C++ bool; replacing it with bool would move the fields that follow
// it.
typedef std::uint16_t TW_BOOL;
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;
typedef std::uintptr_t TW_UINTPTR;

// One byte goes to the length, so this field holds at most 33 characters, and TW_STR255 at most
// 255.
typedef char TW_STR32[34];
typedef char TW_STR64[66];
typedef char TW_STR128[130];
typedef char TW_STR255[256];

// A fixed-point number, Whole plus Frac / 65536. For example, 1.5 is Whole 1 and Frac 32768, and
// -0.5 is Whole -1 and Frac 32768.
struct TW_FIX32 {
  TW_INT16 Whole;
  TW_UINT16 Frac;
};

struct TW_VERSION {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
};

// Names an application or a source. The manager looks sources up by Id and, when that is 0, by
// ProductName. The application must pass back the Id it received when opening a source, because
// calls to an open source are routed by Id alone.
struct TW_IDENTITY {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
};
typedef TW_IDENTITY* pTW_IDENTITY;

// Goes with the enable and disable messages. The two flags take four bytes and four more are
// padding, so that hParent starts at 8.
struct TW_USERINTERFACE {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
};

// CallBackProc is declared as a plain pointer and cast to TWAINCALLBACKPROC by the manager, so the
// compiler cannot check that the function has the right signature.
struct TW_CALLBACK {
  TW_MEMREF CallBackProc;
  TW_MEMREF RefCon;
  TW_INT16 Message;
};

// BitsPerSample has a fixed eight entries, of which the first SamplesPerPixel are meaningful.
struct TW_IMAGEINFO {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
};

struct TW_SETUPMEMXFER {
  TW_UINT32 MinBufSize;
  TW_UINT32 MaxBufSize;
  TW_UINT32 Preferred;
};

// Flags tell who owns the memory and whether TheMem is a direct pointer or a handle that must be
// locked before use.
struct TW_MEMORY {
  TW_UINT32 Flags;
  TW_UINT32 Length;
  TW_MEMREF TheMem;
};

// Describes one strip or tile of an image. Memory holds a pointer and so needs 8-byte alignment:
// BytesWritten ends at 28, and four bytes of padding put Memory at 32.
struct TW_IMAGEMEMXFER {
  TW_UINT16 Compression;
  TW_UINT32 BytesPerRow;
  TW_UINT32 Columns;
  TW_UINT32 Rows;
  TW_UINT32 XOffset;
  TW_UINT32 YOffset;
  TW_UINT32 BytesWritten;
  TW_MEMORY Memory;
};

// After MSG_ENDXFER the manager reads Count to choose the next state: nonzero means another image
// is ready, 0 means none is left. It is unsigned, so the -1 that stands for an unknown number
// arrives as 0xffff and counts as more to come.
struct TW_PENDINGXFERS {
  TW_UINT16 Count;
  union {
    TW_UINT32 EOJ;
    TW_UINT32 Reserved;
  };
};

struct TW_SETUPFILEXFER {
  TW_STR255 FileName;
  TW_UINT16 Format;
  TW_INT16 VRefNum;
};

struct TW_STATUS {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
};

// The entry points of a manager and of a data source, and of the application's callback.
typedef TW_UINT16 (*DSMENTRYPROC)(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                  TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);
// Has no destination parameter, unlike the manager's entry: the function pointer itself already
// selects the source.
typedef TW_UINT16 (*DSENTRYPROC)(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                 TW_MEMREF pData);
typedef TW_UINT16 (*TWAINCALLBACKPROC)(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                       TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);
// Memory that passes between application and source goes by handle. A handle has to be locked to
// get an address, and unlocked before it is freed.
typedef TW_HANDLE (*DSM_MEMALLOCATE)(TW_UINT32 size);
typedef void (*DSM_MEMFREE)(TW_HANDLE handle);
typedef TW_MEMREF (*DSM_MEMLOCK)(TW_HANDLE handle);
typedef void (*DSM_MEMUNLOCK)(TW_HANDLE handle);

// Handed by the manager to a source (DG_CONTROL / DAT_ENTRYPOINT / MSG_SET) right after the
// source is opened; the source calls DSM_Entry(its identity, the application's identity,
// DG_CONTROL, DAT_NULL, MSG_XFERREADY | MSG_CLOSEDSREQ | MSG_CLOSEDSOK | MSG_DEVICEEVENT, null)
// to notify the application, from any thread.
struct TW_ENTRYPOINT {
  // Four bytes of padding follow, so the first function pointer starts at 8; five pointers of 8
  // bytes then bring the record to 48.
  TW_UINT32 Size;
  DSMENTRYPROC DSM_Entry;
  DSM_MEMALLOCATE DSM_MemAllocate;
  DSM_MEMFREE DSM_MemFree;
  DSM_MEMLOCK DSM_MemLock;
  DSM_MEMUNLOCK DSM_MemUnlock;
};

}  // extern "C"

// Data groups
inline constexpr TW_UINT32 DG_CONTROL = 0x0001;
// The groups are single bits so that SupportedGroups can combine them. A call names just one
// group, and the manager compares it with ==.
inline constexpr TW_UINT32 DG_IMAGE = 0x0002;
inline constexpr TW_UINT32 DG_AUDIO = 0x0004;
// These flags share SupportedGroups with the data groups, which is why they sit in the high bits.
inline constexpr TW_UINT32 DF_DSM2 = 0x10000000;
inline constexpr TW_UINT32 DF_APP2 = 0x20000000;
inline constexpr TW_UINT32 DF_DS2 = 0x40000000;

// Data argument types
inline constexpr TW_UINT16 DAT_NULL = 0x0000;
inline constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
inline constexpr TW_UINT16 DAT_EVENT = 0x0002;
inline constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
inline constexpr TW_UINT16 DAT_PARENT = 0x0004;
inline constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
inline constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x0006;
inline constexpr TW_UINT16 DAT_SETUPFILEXFER = 0x0007;
inline constexpr TW_UINT16 DAT_STATUS = 0x0008;
inline constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
inline constexpr TW_UINT16 DAT_XFERGROUP = 0x000a;
inline constexpr TW_UINT16 DAT_DEVICEEVENT = 0x000d;
// The manager accepts a registration both with and without a destination source, and stores it in
// the same place.
inline constexpr TW_UINT16 DAT_CALLBACK = 0x0010;
inline constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
inline constexpr TW_UINT16 DAT_IMAGELAYOUT = 0x0102;
inline constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x0103;
inline constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;
inline constexpr TW_UINT16 DAT_IMAGEFILEXFER = 0x0105;
inline constexpr TW_UINT16 DAT_ENTRYPOINT = 0x0403;

// Messages
inline constexpr TW_UINT16 MSG_NULL = 0x0000;
inline constexpr TW_UINT16 MSG_GET = 0x0001;
inline constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
inline constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
inline constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
inline constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
inline constexpr TW_UINT16 MSG_SET = 0x0006;
inline constexpr TW_UINT16 MSG_RESET = 0x0007;
inline constexpr TW_UINT16 MSG_QUERYSUPPORT = 0x0008;
inline constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
inline constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
inline constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
inline constexpr TW_UINT16 MSG_DEVICEEVENT = 0x0104;
inline constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
inline constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
inline constexpr TW_UINT16 MSG_OPENDS = 0x0401;
inline constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
inline constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
inline constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
inline constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
inline constexpr TW_UINT16 MSG_ENABLEDSUIONLY = 0x0503;
inline constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
inline constexpr TW_UINT16 MSG_ENDXFER = 0x0701;
inline constexpr TW_UINT16 MSG_STOPFEEDER = 0x0702;
inline constexpr TW_UINT16 MSG_REGISTER_CALLBACK = 0x0902;

// Return codes
inline constexpr TW_UINT16 TWRC_SUCCESS = 0;
inline constexpr TW_UINT16 TWRC_FAILURE = 1;
// Not a failure: after an enable request the manager treats the source as enabled, just as for
// TWRC_SUCCESS.
inline constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
inline constexpr TW_UINT16 TWRC_CANCEL = 3;
inline constexpr TW_UINT16 TWRC_DSEVENT = 4;
inline constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
inline constexpr TW_UINT16 TWRC_XFERDONE = 6;
// Ends an enumeration normally; the condition code is then TWCC_SUCCESS.
inline constexpr TW_UINT16 TWRC_ENDOFLIST = 7;
inline constexpr TW_UINT16 TWRC_INFONOTSUPPORTED = 8;
inline constexpr TW_UINT16 TWRC_DATANOTAVAILABLE = 9;
inline constexpr TW_UINT16 TWRC_BUSY = 10;

// Condition codes (DAT_STATUS)
inline constexpr TW_UINT16 TWCC_SUCCESS = 0;
inline constexpr TW_UINT16 TWCC_BUMMER = 1;
inline constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
// Given when an open or close request names no known source, or when there is none to list. A call
// sent to an unknown Id gets TWCC_BADDEST instead.
inline constexpr TW_UINT16 TWCC_NODS = 3;
inline constexpr TW_UINT16 TWCC_MAXCONNECTIONS = 4;
inline constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
inline constexpr TW_UINT16 TWCC_BADCAP = 6;
inline constexpr TW_UINT16 TWCC_BADPROTOCOL = 9;
inline constexpr TW_UINT16 TWCC_BADVALUE = 10;
// The request is valid in itself but not in the current state, for example opening a source that
// is already open.
inline constexpr TW_UINT16 TWCC_SEQERROR = 11;
inline constexpr TW_UINT16 TWCC_BADDEST = 12;
inline constexpr TW_UINT16 TWCC_DENIED = 16;
inline constexpr TW_UINT16 TWCC_FILEEXISTS = 17;
inline constexpr TW_UINT16 TWCC_FILENOTFOUND = 18;
inline constexpr TW_UINT16 TWCC_PAPERJAM = 20;
inline constexpr TW_UINT16 TWCC_PAPERDOUBLEFEED = 21;
inline constexpr TW_UINT16 TWCC_FILEWRITEERROR = 22;
inline constexpr TW_UINT16 TWCC_CHECKDEVICEONLINE = 23;
inline constexpr TW_UINT16 TWCC_INTERLOCK = 24;
inline constexpr TW_UINT16 TWCC_NOMEDIA = 29;

// Generic constants
inline constexpr TW_UINT16 TWON_DONTCARE16 = 0xffff;
inline constexpr TW_UINT32 TWON_DONTCARE32 = 0xffffffff;
inline constexpr TW_UINT16 TWON_PROTOCOLMAJOR = 1;
inline constexpr TW_UINT16 TWON_PROTOCOLMINOR = 9;

// Memory flags
inline constexpr TW_UINT32 TWMF_APPOWNS = 0x0001;
// One owner flag is combined with either TWMF_POINTER or TWMF_HANDLE: a direct pointer to the
// application's memory is 0x0001 | 0x0008 = 0x0009.
inline constexpr TW_UINT32 TWMF_DSMOWNS = 0x0002;
inline constexpr TW_UINT32 TWMF_DSOWNS = 0x0004;
inline constexpr TW_UINT32 TWMF_POINTER = 0x0008;
inline constexpr TW_UINT32 TWMF_HANDLE = 0x0010;

// Pixel types, compression, file formats
inline constexpr TW_INT16 TWPT_BW = 0;
inline constexpr TW_INT16 TWPT_GRAY = 1;
inline constexpr TW_INT16 TWPT_RGB = 2;
inline constexpr TW_UINT16 TWCP_NONE = 0;
inline constexpr TW_UINT16 TWFF_TIFF = 0;
inline constexpr TW_UINT16 TWFF_BMP = 2;
inline constexpr TW_UINT16 TWFF_JFIF = 4;
inline constexpr TW_UINT16 TWFF_TIFFMULTI = 6;
inline constexpr TW_UINT16 TWFF_PNG = 7;
inline constexpr TW_UINT16 TWFF_PDF = 10;

// Languages and countries used by the identities
inline constexpr TW_UINT16 TWLG_ENGLISH_USA = 13;
inline constexpr TW_UINT16 TWCY_USA = 1;

// The layout the manager, the application and the data sources share.
static_assert(sizeof(TW_STR32) == 34 && sizeof(TW_STR255) == 256);
// Plugins are built separately, so a shifted field would not show up at link time but as wrong
// data at run time.
static_assert(sizeof(TW_FIX32) == 4);
static_assert(sizeof(TW_VERSION) == 42 && offsetof(TW_VERSION, Info) == 8);
static_assert(offsetof(TW_IDENTITY, Version) == 4);
static_assert(offsetof(TW_IDENTITY, ProtocolMajor) == 46);
// The two protocol numbers end at 50, and two bytes of padding bring this field to a multiple of
// 4.
static_assert(offsetof(TW_IDENTITY, SupportedGroups) == 52);
static_assert(offsetof(TW_IDENTITY, Manufacturer) == 56);
static_assert(offsetof(TW_IDENTITY, ProductFamily) == 90);
static_assert(offsetof(TW_IDENTITY, ProductName) == 124);
// ProductName ends at 124 + 34 = 158, rounded up to 160 for the 4-byte alignment of Id.
static_assert(sizeof(TW_IDENTITY) == 160);
static_assert(sizeof(TW_USERINTERFACE) == 16 && offsetof(TW_USERINTERFACE, hParent) == 8);
static_assert(sizeof(TW_CALLBACK) == 24 && offsetof(TW_CALLBACK, Message) == 16);
static_assert(offsetof(TW_IMAGEINFO, ImageWidth) == 8 &&
              offsetof(TW_IMAGEINFO, SamplesPerPixel) == 16);
static_assert(offsetof(TW_IMAGEINFO, BitsPerPixel) == 34 && sizeof(TW_IMAGEINFO) == 44);
static_assert(sizeof(TW_SETUPMEMXFER) == 12);
static_assert(sizeof(TW_MEMORY) == 16 && offsetof(TW_MEMORY, TheMem) == 8);
static_assert(offsetof(TW_IMAGEMEMXFER, BytesPerRow) == 4 &&
              offsetof(TW_IMAGEMEMXFER, Memory) == 32);
static_assert(sizeof(TW_IMAGEMEMXFER) == 48);
static_assert(sizeof(TW_PENDINGXFERS) == 8);
// 256 + 2 + 2, with no padding, since nothing in the record needs more than 2-byte alignment.
static_assert(sizeof(TW_SETUPFILEXFER) == 260);
static_assert(sizeof(TW_ENTRYPOINT) == 48 && offsetof(TW_ENTRYPOINT, DSM_Entry) == 8);
