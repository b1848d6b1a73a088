<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>ASVideoEditorForm</name>
    <message>
        <source>Trim</source>
        <translation>Cortar</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Enquadrar</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rodar</translation>
    </message>
    <message>
        <source>WaterMark</source>
        <translation>Marca de água</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Efeitos</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Legendas</translation>
    </message>
    <message>
        <source>Chapter</source>
        <translation>Capítulos</translation>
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
        <translation>Pré-visualização original</translation>
    </message>
    <message>
        <source>Output Preview</source>
        <translation>Pré-visualização do resultado</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
</context>
<context>
    <name>ASTrimViewItem</name>
    <message>
        <source>Start Time:</source>
        <translation>Início:</translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation>Fim:</translation>
    </message>
    <message>
        <source>Trimmed Length:</source>
        <translation>Duração cortada:</translation>
    </message>
</context>
<context>
    <name>ASCropViewItem</name>
    <message>
        <source>Original Size:</source>
        <translation>Tamanho original:</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Proporção:</translation>
    </message>
    <message>
        <source>Keep Original Ratio</source>
        <translation>Manter proporção original</translation>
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
        <translation>Livre</translation>
    </message>
    <message>
        <source>Crop Size:</source>
        <translation>Área de enquadramento:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Esquerda</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Cima</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Largura</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altura</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Repor</translation>
    </message>
</context>
<context>
    <name>ASRotateViewItem</name>
    <message>
        <source>Rotate-L</source>
        <translation>Rodar à esquerda</translation>
    </message>
    <message>
        <source>Rotate-R</source>
        <translation>Rodar à direita</translation>
    </message>
    <message>
        <source>Flip-H</source>
        <translation>Espelhar horizontal</translation>
    </message>
    <message>
        <source>Flip-V</source>
        <translation>Espelhar vertical</translation>
    </message>
</context>
<context>
    <name>ASWaterMarkViewItem</name>
    <message>
        <source>None</source>
        <translation>Nenhuma</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Imagem</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Tipo de letra</translation>
    </message>
    <message>
        <source>Choose Image</source>
        <translation>Escolher imagem</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Transparência</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Aplicar a todos</translation>
    </message>
</context>
<context>
    <name>ASEffectViewItem</name>
    <message>
        <source>Brightness</source>
        <translation>Brilho</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturação</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Nitidez</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>Enable Deinterlacing</source>
        <translation>Ativar desentrelaçamento</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Repor</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Aplicar a todos</translation>
    </message>
</context>
<context>
    <name>ASSubtitleViewItem</name>
    <message>
        <source>Embedded Subtitles:</source>
        <translation>Legendas incorporadas:</translation>
    </message>
    <message>
        <source>External Subtitles:</source>
        <translation>Legendas externas:</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Legendas</translation>
    </message>
</context>
<context>
    <name>ASChapterViewItem</name>
    <message>
        <source>Add</source>
        <translation>Adicionar</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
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
        <translation>Fade de entrada:</translation>
    </message>
    <message>
        <source>Fade Out:</source>
        <translation>Fade de saída:</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
</TS>
