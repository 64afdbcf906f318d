#include "export/StoredRowsExport.h"

#include "export/ExportTexts.h"
#include "export/ExportTime.h"
#include "export/RowFile.h"
#include "platform/Folders.h"

namespace tarvolin {

StoredRowsExportResult ExportStoredRows(HarvestStore& store, const StoredRowsChoice& choice,
                                        const std::string& path) {
    StoredRowsExportResult result;
    RowFile file = RowFile::Create(path, &result.error);
    if (!file.Open()) return result;
    bool added = true;
    const HarvestStore::RowVisitor visit = [&](const StoredRow& row) {
        RowFile::Fields fields;
        for (int i = 0; i < kStoredFieldCount; ++i)
            fields[i] = row.fieldsUtf8[i];
        added = file.Add(fields);
        return added;
    };
    bool read = false;
    if (choice.run != 0 && choice.unique)
        read = store.ForEachUniqueRowOfRun(choice.run, visit);
    else if (choice.run != 0)
        read = store.ForEachRow(choice.run, visit);
    else if (choice.unique)
        read = store.ForEachUniqueRow(choice.keyword, visit);
    else if (choice.keyword)
        read = store.ForEachRowOfKeyword(*choice.keyword, visit);
    else
        read = store.ForEachStoredRow(visit);
    if (!read) {
        result.error = store.LastError();
        return result;
    }
    if (!added || !file.Commit(&result.error)) {
        if (result.error.empty()) result.error = path + ": cannot be written";
        return result;
    }
    result.written = true;
    result.rows = file.Rows();
    return result;
}

namespace {

// A keyword makes part of a file name: no folder separators and no control characters in it.
Text FileNamePart(const Text& text) {
    std::string utf8 = TextToUtf8(text);
    for (char& c : utf8)
        if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
    return Utf8Text(utf8);
}

}  // namespace

SaveDialogSpec StoredRowsDialog(const Text& namePrefix) {
    SaveDialogSpec dialog;
    dialog.kind = DialogKind::Save;
    dialog.filter = "默认保存为 office Excel文件(*.xlsx)|*.xlsx"_t;
    dialog.fileName = FileNamePart(namePrefix) + TimeStamp() + export_texts::Seconds();
    dialog.initialFolder = Utf8Text(platform::DesktopFolder());
    return dialog;
}

std::string StoredRowsPath(const Text& chosen) {
    std::string path = TextToUtf8(chosen);
    RowFile::Kind kind;
    if (!RowFile::KindOf(path, kind)) path += ".xlsx";
    return path;
}

void TellStoredRowsExport(Controls& controls, const StoredRowsExportResult& result) {
    controls.SetPanelText(0, result.written ? export_texts::SuccessState() : export_texts::FailureState());
    controls.SetPanelText(3,
                          result.written ? export_texts::SuccessMessage() : export_texts::FailureMessage());
}

}  // namespace tarvolin
