<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>ASVideoEditorForm</name>
    <message>
        <source>Trim</source>
        <translation>Taglia</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Ritaglia</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Ruota</translation>
    </message>
    <message>
        <source>WaterMark</source>
        <translation>Filigrana</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effetti</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Sottotitoli</translation>
    </message>
    <message>
        <source>Chapter</source>
        <translation>Capitoli</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Original Preview</source>
        <translation>Anteprima originale</translation>
    </message>
    <message>
        <source>Output Preview</source>
        <translation>Anteprima del risultato</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
</context>
<context>
    <name>ASTrimViewItem</name>
    <message>
        <source>Start Time:</source>
        <translation>Inizio:</translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation>Fine:</translation>
    </message>
    <message>
        <source>Trimmed Length:</source>
        <translation>Durata tagliata:</translation>
    </message>
</context>
<context>
    <name>ASCropViewItem</name>
    <message>
        <source>Original Size:</source>
        <translation>Dimensione originale:</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Proporzioni:</translation>
    </message>
    <message>
        <source>Keep Original Ratio</source>
        <translation>Mantieni proporzioni originali</translation>
    </message>
    <message>
        <source>16:9</source>
        <translation>16:9</translation>
    </message>
    <message>
        <source>4:3</source>
        <translation>4:3</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>Libero</translation>
    </message>
    <message>
        <source>Crop Size:</source>
        <translation>Area di ritaglio:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Sinistra</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Alto</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Larghezza</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altezza</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Ripristina</translation>
    </message>
</context>
<context>
    <name>ASRotateViewItem</name>
    <message>
        <source>Rotate-L</source>
        <translation>Ruota a sinistra</translation>
    </message>
    <message>
        <source>Rotate-R</source>
        <translation>Ruota a destra</translation>
    </message>
    <message>
        <source>Flip-H</source>
        <translation>Capovolgi orizzontale</translation>
    </message>
    <message>
        <source>Flip-V</source>
        <translation>Capovolgi verticale</translation>
    </message>
</context>
<context>
    <name>ASWaterMarkViewItem</name>
    <message>
        <source>None</source>
        <translation>Nessuna</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Testo</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Immagine</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Carattere</translation>
    </message>
    <message>
        <source>Choose Image</source>
        <translation>Scegli immagine</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Trasparenza</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Applica a tutti</translation>
    </message>
</context>
<context>
    <name>ASEffectViewItem</name>
    <message>
        <source>Brightness</source>
        <translation>Luminosità</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrasto</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturazione</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Nitidezza</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>Enable Deinterlacing</source>
        <translation>Attiva deinterlacciamento</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Applica a tutti</translation>
    </message>
</context>
<context>
    <name>ASSubtitleViewItem</name>
    <message>
        <source>Embedded Subtitles:</source>
        <translation>Sottotitoli incorporati:</translation>
    </message>
    <message>
        <source>External Subtitles:</source>
        <translation>Sottotitoli esterni:</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Sottotitoli</translation>
    </message>
</context>
<context>
    <name>ASChapterViewItem</name>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
</context>
<context>
    <name>ASVolumeViewItem</name>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Fade In:</source>
        <translation>Dissolvenza in entrata:</translation>
    </message>
    <message>
        <source>Fade Out:</source>
        <translation>Dissolvenza in uscita:</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
</TS>
