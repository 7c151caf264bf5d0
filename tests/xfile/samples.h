// SPDX-License-Identifier: Zlib
// Hand-written models shared by the reader's tests and the fuzz target's seeds.
#pragma once

#include <string>

namespace xsamples {

// One triangle with everything: normals, texture coordinates, colours and a textured material.
inline const char* const kTriangle = R"(xof 0303txt 0032
// a comment
# another comment
template Mesh {
 <3D82AB44-62DA-11cf-AB39-0020AF71E433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 [...]
}
Header { 1; 0; 1; }
Mesh tri {
 3;
 1.0;0.0;5.0;,
 1.0;1.0;5.0;,
 2.0;1.0;5.0;;
 1;
 3;0,1,2;;
 MeshNormals {
  1;
  0.0;0.0;-1.0;;
  1;
  3;0,0,0;;
 }
 MeshTextureCoords {
  3;
  0.0;1.0;,
  0.0;0.0;,
  1.0;0.0;;
 }
 MeshVertexColors {
  2;
  0;1.0;0.0;0.0;1.0;;,
  2;0.0;0.0;1.0;0.5;;;
 }
 MeshMaterialList {
  1;
  1;
  0;;
  Material Red {
   1.0;0.0;0.0;0.5;;
   4.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.25;;
   TextureFilename { "skin.bmp"; }
  }
 }
}
)";

// A frame, one quad mesh of two faces with normals, texture coordinates, a colour and a material.
inline const std::string kHead = "xof 0303txt 0032\n";
inline const std::string kGood = kHead + R"(Frame F {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
 Mesh M {
  4; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;0.0;0.0;;
  2; 3;0,1,2;, 3;0,2,3;;
  MeshNormals { 1; 0.0;0.0;-1.0;; 2; 3;0,0,0;, 3;0,0,0;; }
  MeshTextureCoords { 4; 0.0;0.0;, 0.0;1.0;, 1.0;1.0;, 1.0;0.0;; }
  MeshVertexColors { 1; 3;1.0;0.0;0.0;1.0;;; }
  MeshMaterialList { 1; 2; 0, 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
 }
}
)";

// Frames, references and skipped objects together.
inline const char* const kScene = R"(xof 0303txt 0032
Material Blue { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Mesh Unit { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;;
 MeshMaterialList { 1; 1; 0;; { Blue } }
 SkinWeights { "Bone"; 1; 7; 1.0; 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; } }
Frame A {
 FrameTransformMatrix { -1.0,0.0,0.0,0.0, 0.0,2.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,10.0,1.0;; }
 { Unit }
 Frame B { Mesh { 5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;0.0;0.0;, 0.5;-1.0;0.0;; 1; 5;0,1,2,3,4;;
  MeshVertexColors { 1; 4;1.0;0.0;0.0;1.0;;; } } }
}
AnimationSet Walk { Animation { { A } AnimationKey { 0; 1; 0; 3; 1.0,1.0,1.0;;; } } }
)";

}  // namespace xsamples
