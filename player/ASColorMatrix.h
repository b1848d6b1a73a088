#pragma once

struct AVFrame;

// How the shader turns 8-bit YUV samples (normalised to 0…1) into RGB:
// rgb = matrix × (yuv − offset). Row-major 3×3.
struct ASColorMatrix {
    float matrix[9];
    float offset[3];

    // For a frame: its colour matrix (BT.601 for unspecified standard-
    // definition pictures, BT.709 for unspecified ones 720 lines and up,
    // BT.2020 when tagged) and range (limited unless tagged full or a JPEG
    // pixel format).
    static ASColorMatrix forFrame(const AVFrame* frame);
    // kr and kb are the luma weights of red and blue.
    static ASColorMatrix make(float kr, float kb, bool fullRange);

    // Applies the conversion to 8-bit samples, giving 8-bit RGB rounded and
    // clamped, as the shader would. For tests and snapshots.
    void apply(int y, int u, int v, int rgb[3]) const;
};
