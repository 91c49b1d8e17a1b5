#pragma once
// A mail of several MIME parts: the text (plain or HTML) first, then files as Base64
// attachments or as pictures with a Content-ID for an HTML mail. Each kind of part is
// written by a content agent found by its type code in one program-wide registry.
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "output/mail/MailMessage.h"

class CMIMEContentAgent {
 public:
  explicit CMIMEContentAgent(int typeCode) : TypeCode(typeCode) {}
  virtual ~CMIMEContentAgent() = default;
  bool HandlesType(int typeCode) const { return typeCode == TypeCode; }
  // Appends the whole part (its header and content) to `destination`.
  virtual bool WritePart(const std::string& content, const std::string& parameters, int encoding, bool isPath,
                         std::string& destination) = 0;
  virtual std::string GetContentType() const = 0;
  virtual std::string BuildPartHeader(const std::string& content, const std::string& parameters, int encoding,
                                      bool isPath) const = 0;

 protected:
  int TypeCode;
};

// A file as "application/octet-stream" in Base64 lines of 52 characters.
class CAppOctetStream : public CMIMEContentAgent {
 public:
  explicit CAppOctetStream(int typeCode) : CMIMEContentAgent(typeCode) {}
  bool WritePart(const std::string& content, const std::string& parameters, int encoding, bool isPath,
                 std::string& destination) override;
  std::string GetContentType() const override;
  std::string BuildPartHeader(const std::string& content, const std::string& parameters, int encoding,
                              bool isPath) const override;
  // Appends the Base64 lines of `bytes` and one empty line.
  virtual bool EncodeFileInto(const std::string& bytes, int encoding, std::string& destination);

 protected:
  // The file's name without its folder, safe for a header parameter.
  static std::string FileNameOf(const std::string& path);
};

// A JPEG picture shown inline, whose Content-ID (the parameters) an HTML part names with
// "cid:".
class CAppOctetStreamImage : public CAppOctetStream {
 public:
  explicit CAppOctetStreamImage(int typeCode) : CAppOctetStream(typeCode) {}
  std::string GetContentType() const override;
  std::string BuildPartHeader(const std::string& content, const std::string& parameters, int encoding,
                              bool isPath) const override;
};

class CMIMEMessage : public CMailMessage {
 public:
  struct CMIMEPart {
    int Encoding = 0;
    int TypeCode = 0;
    std::string Parameters;
    bool IsPath = false;
    std::string Content;
  };

  // The program-wide registry; it owns its agents.
  class CMIMETypeManager {
   public:
    static CMIMETypeManager& Instance();
    void RegisterAgent(CMIMEContentAgent* agent);
    CMIMEContentAgent* FindAgent(int typeCode);
    // Registers the four agents of the text, attachment, picture and HTML parts the first
    // time it is called; later messages are served by the same agents.
    void RegisterStandardAgents(int lineLength);

   private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<CMIMEContentAgent>> m_agents;
    bool m_standardRegistered = false;
  };

  static constexpr int kTextPlain = 0, kTextHtml = 1, kOctetStream = 2, kJpegImage = 3;

  CMIMEMessage();
  void SetMultipartType(const std::string& type) { MultipartType = type; }
  // Text parts (codes 0 and 1) go to the front, the others to the end; the content loses
  // leading and trailing white space.
  bool AddPart(const std::string& content, int typeCode, const std::string& parameters, int encoding, bool isPath);

  std::string Preamble;
  std::string Boundary;
  std::string MultipartType;
  std::list<CMIMEPart> Parts;
  // The message of an HTML body ("multipart/related") as plain text: it goes beside the
  // HTML part, the two in a "multipart/alternative" part, for readers that show no HTML.
  std::string AlternativeText;

 protected:
  void WriteHeaderFields() override;
  void WriteBody() override;
  virtual void WriteParts();

 private:
  bool IsRelated() const;
  std::string AlternativeBoundary() const;
  // The HTML part and the alternative text beside it, as one "multipart/alternative" part.
  void WriteAlternatives(const CMIMEPart& html, CMIMEContentAgent& htmlAgent);
};

// The bit-stream Base64 coder of mail texts.
class CMIMECode {
 public:
  virtual ~CMIMECode() = default;
  virtual int Decode(const char* text, unsigned char* buffer) = 0;
  virtual std::string Encode(const unsigned char* bytes, int length) = 0;
};

class CBase64 : public CMIMECode {
 public:
  // Base64 without line breaks, padded with "="; empty for a null pointer.
  std::string Encode(const unsigned char* bytes, int length) override;
  // Decodes into `buffer`, which must hold strlen(text) + 1 bytes; 0 for a null or empty
  // input or a character outside the alphabet, else the bytes written.
  int Decode(const char* text, unsigned char* buffer) override;

 private:
  int m_inputLength = 0;
  int m_bitsHeld = 0;
  unsigned m_bitBuffer = 0;
  const unsigned char* m_input = nullptr;
};
