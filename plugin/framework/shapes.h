// Shapes: graphics, images, tables, groups and text boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"
#include "framework/tarn_objects.h"

namespace TarnFramework::Model::Plumbing {

class Shape : public TarnObject {
 public:
  void Dispose() override;
  ~Shape() override;
  std::wstring GetAltText();
  int GetAnnotID();
  std::shared_ptr<MatrixSO> GetTransform();
  double Width_get();
  double Height_get();
};

class Graphic : public Shape {
 public:
  void Dispose() override;
  ~Graphic() override;
};

class ImageShape : public Shape {
 public:
  void Dispose() override;
  ~ImageShape() override;
};

class Table : public Shape {
 public:
  void Dispose() override;
  ~Table() override;
  std::vector<std::shared_ptr<Row>> GetRows();
  std::shared_ptr<Cell> GetCell(int32_t row, int32_t column);
  int GetHeaderRowCount();
};

class Group : public Shape, public ITarnObjectContainer {
 public:
  void Dispose() override;
  ~Group() override;
  std::vector<std::shared_ptr<TarnObject>> GetTarnObjects() override;
};

class TextBox : public Shape, public ITarnObjectContainer {
 public:
  void Dispose() override;
  ~TextBox() override;
  std::vector<std::shared_ptr<TarnObject>> GetTarnObjects() override;
};

// A table row.
class Row : public FrameworkObject {
 public:
  void Dispose() override;
  ~Row() override;
  std::vector<std::shared_ptr<Cell>> GetCells();
  double Height_get();
};

// The placement of a shape in its parent.
class MatrixSO : public FrameworkObject {
 public:
  void Dispose() override;
  ~MatrixSO() override;
  double XOffset_get();
  double YOffset_get();
};

}  // namespace TarnFramework::Model::Plumbing
