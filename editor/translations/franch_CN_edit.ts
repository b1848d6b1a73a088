<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ASVideoEditorForm</name>
    <message>
        <source>Trim</source>
        <translation>Découper</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Rogner</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>WaterMark</source>
        <translation>Filigrane</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effets</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Sous-titres</translation>
    </message>
    <message>
        <source>Chapter</source>
        <translation>Chapitres</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Éditeur</translation>
    </message>
    <message>
        <source>Original Preview</source>
        <translation>Aperçu de l'original</translation>
    </message>
    <message>
        <source>Output Preview</source>
        <translation>Aperçu du résultat</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
</context>
<context>
    <name>ASTrimViewItem</name>
    <message>
        <source>Start Time:</source>
        <translation>Début :</translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation>Fin :</translation>
    </message>
    <message>
        <source>Trimmed Length:</source>
        <translation>Durée découpée :</translation>
    </message>
</context>
<context>
    <name>ASCropViewItem</name>
    <message>
        <source>Original Size:</source>
        <translation>Taille d'origine :</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Format :</translation>
    </message>
    <message>
        <source>Keep Original Ratio</source>
        <translation>Conserver le format d'origine</translation>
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
        <translation>Libre</translation>
    </message>
    <message>
        <source>Crop Size:</source>
        <translation>Zone de rognage :</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Haut</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Largeur</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Hauteur</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
</context>
<context>
    <name>ASRotateViewItem</name>
    <message>
        <source>Rotate-L</source>
        <translation>Pivoter à gauche</translation>
    </message>
    <message>
        <source>Rotate-R</source>
        <translation>Pivoter à droite</translation>
    </message>
    <message>
        <source>Flip-H</source>
        <translation>Miroir horizontal</translation>
    </message>
    <message>
        <source>Flip-V</source>
        <translation>Miroir vertical</translation>
    </message>
</context>
<context>
    <name>ASWaterMarkViewItem</name>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Police</translation>
    </message>
    <message>
        <source>Choose Image</source>
        <translation>Choisir une image</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Transparence</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Appliquer à tous</translation>
    </message>
</context>
<context>
    <name>ASEffectViewItem</name>
    <message>
        <source>Brightness</source>
        <translation>Luminosité</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Netteté</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Température</translation>
    </message>
    <message>
        <source>Enable Deinterlacing</source>
        <translation>Activer le désentrelacement</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Appliquer à tous</translation>
    </message>
</context>
<context>
    <name>ASSubtitleViewItem</name>
    <message>
        <source>Embedded Subtitles:</source>
        <translation>Sous-titres intégrés :</translation>
    </message>
    <message>
        <source>External Subtitles:</source>
        <translation>Sous-titres externes :</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Sous-titres</translation>
    </message>
</context>
<context>
    <name>ASChapterViewItem</name>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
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
        <translation>Fondu d'entrée :</translation>
    </message>
    <message>
        <source>Fade Out:</source>
        <translation>Fondu de sortie :</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
</TS>
