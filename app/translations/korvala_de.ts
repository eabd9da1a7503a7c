<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>kv::TKVFramePage</name>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Wählen...</translation>
    </message>
</context>
<context>
    <name>kv::TKVJPEGPage</name>
    <message>
        <source>JPEG file format</source>
        <translation>JPEG-Dateiformat</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Integer, fast</source>
        <translation>Integer, schnell</translation>
    </message>
    <message>
        <source>Integer, precise</source>
        <translation>Integer, genau</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Fließkomma</translation>
    </message>
    <message>
        <source>Quality (0...100)</source>
        <translation>Qualität (0...100)</translation>
    </message>
    <message>
        <source>Test...</source>
        <translation>Testen...</translation>
    </message>
    <message>
        <source>Writing test-file!</source>
        <translation>Schreibe Test-Datei!</translation>
    </message>
    <message>
        <source>Reading test-file!</source>
        <translation>Lese Test-Datei!</translation>
    </message>
    <message>
        <source>Test of JPEG-settings</source>
        <translation>Test der JPEG-Einstellungen</translation>
    </message>
    <message>
        <source> sec.</source>
        <translation> Sek.</translation>
    </message>
    <message>
        <source>Write: </source>
        <translation>Schreiben: </translation>
    </message>
    <message>
        <source>Read: </source>
        <translation>Lesen: </translation>
    </message>
    <message>
        <source>File-size: </source>
        <translation>Datei-Größe: </translation>
    </message>
</context>
<context>
    <name>kv::TKVLanguagePage</name>
    <message>
        <source>Language/Sprache</source>
        <translation>Sprache/Language</translation>
    </message>
    <message>
        <source>English/Englisch</source>
        <translation>Englisch/English</translation>
    </message>
    <message>
        <source>German/Deutsch</source>
        <translation>Deutsch/German</translation>
    </message>
</context>
<context>
    <name>kv::TKVMemoryPage</name>
    <message>
        <source>Memory warning</source>
        <translation>Speicher-Warnung</translation>
    </message>
    <message>
        <source>Display warning if the memory needed for a calculation is probably more than:</source>
        <translation>Warnung anzeigen, wenn der Speicherbedarf für eine Berechnung voraussichtlich größer ist als:</translation>
    </message>
</context>
<context>
    <name>kv::TKVOptimizedPalettePage</name>
    <message>
        <source>Optimized palette</source>
        <translation>Optimierte Palette</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>Include 16 Windows system colors</source>
        <translation>16 Windows Systemfarben einbeziehen</translation>
    </message>
    <message>
        <source>Refine the palette (slower, truer colors)</source>
        <translation>Palette verfeinern (langsamer, farbgetreuer)</translation>
    </message>
</context>
<context>
    <name>kv::TKVOptionsForm</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbruch</translation>
    </message>
</context>
<context>
    <name>kv::TKVPNGPage</name>
    <message>
        <source>PNG file format</source>
        <translation>PNG-Dateiformat</translation>
    </message>
    <message>
        <source>Gamma correction on read</source>
        <translation>Gamma-Korrektur beim Lesen</translation>
    </message>
    <message>
        <source>Write gamma to file</source>
        <translation>Gamma-Wert in Datei schreiben</translation>
    </message>
    <message>
        <source>Screen gamma:</source>
        <translation>Bidschirm-Gamma:</translation>
    </message>
</context>
<context>
    <name>kv::TKVPXMPage</name>
    <message>
        <source>PBM, PGM, PPM file formats</source>
        <translation>PBM, PGM, PPM-Dateiformate</translation>
    </message>
    <message>
        <source>Write binary files</source>
        <translation>Binäre Dateien schreiben</translation>
    </message>
    <message>
        <source>Write ASCII files</source>
        <translation>ASCII Dateien schreiben</translation>
    </message>
</context>
<context>
    <name>kv::TKVPhotoPage</name>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Turn photos upright on load</source>
        <translation>Fotos beim Laden aufrichten</translation>
    </message>
    <message>
        <source>Keep camera data and color profile (JPEG, PNG)</source>
        <translation>Kameradaten und Farbprofil behalten (JPEG, PNG)</translation>
    </message>
</context>
<context>
    <name>kv::TKVSavePage</name>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Suggest filename of source graphic</source>
        <translation>Dateinamen der Quell-Grafik vorschlagen</translation>
    </message>
    <message>
        <source>Suggest directory of source graphic</source>
        <translation>Verzeichnis der Quell-Grafik vorschlagen</translation>
    </message>
</context>
<context>
    <name>kv::TKVSearchPalettePage</name>
    <message>
        <source>Search in unknown palettes</source>
        <translation>Suche in unbekannten Paletten</translation>
    </message>
    <message>
        <source>Precise</source>
        <translation>Genau</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Schnell</translation>
    </message>
</context>
<context>
    <name>kv::TKVTIFFPage</name>
    <message>
        <source>TIFF file format</source>
        <translation>TIFF-Dateiformat</translation>
    </message>
    <message>
        <source>Write options for TIFF files</source>
        <translation>Optionen für das Schreiben von TIFF-Dateien</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Kompression</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Byte order</source>
        <translation>Byteanordnung</translation>
    </message>
    <message>
        <source>True Color as</source>
        <translation>True-Color als</translation>
    </message>
    <message>
        <source>Grayscale (2, 16, 256)</source>
        <translation>Graustufen (2, 16, 256)</translation>
    </message>
    <message>
        <source>Black is zero</source>
        <translation>Schwarz ist Null</translation>
    </message>
    <message>
        <source>White is zero</source>
        <translation>Weiß ist Null</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>No unit</source>
        <translation>Keine Einheit</translation>
    </message>
    <message>
        <source>Inch</source>
        <translation>Inch</translation>
    </message>
    <message>
        <source>Centimeter</source>
        <translation>Zentimeter</translation>
    </message>
</context>
</TS>
